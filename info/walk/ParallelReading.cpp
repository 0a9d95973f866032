#include "info/walk/ParallelReading.h"

#include <new>

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// What a worker's reading gives, kept as the steps of the task at hand.
class RecordedOutput : public ReadingOutput {
public:
    explicit RecordedOutput(FactsWanted factsWanted) : wanted(factsWanted) {}

    void into(std::vector<ParallelReading::Step>& taskSteps) { steps = &taskSteps; }

    FactsWanted factsWanted() const override { return wanted; }
    void image(ImageFacts&& facts) override { steps->emplace_back(std::move(facts)); }
    void unreadable(const ImagePlace& place, const std::string& reason) override
    {
        steps->emplace_back(ParallelReading::Unreadable{place, reason});
    }
    void addFound(std::int64_t count) override { steps->emplace_back(ParallelReading::Found{count}); }
    void note(const std::string& text) override { steps->emplace_back(ParallelReading::Note{text}); }

private:
    FactsWanted wanted;
    std::vector<ParallelReading::Step>* steps = nullptr;
};

}  // namespace

struct ParallelReading::Worker {
    explicit Worker(FactsWanted wanted) : output(wanted), reading(std::make_unique<ImageReading>(output)) {}

    RecordedOutput output;
    std::unique_ptr<ImageReading> reading;
    std::thread thread;
};

ParallelReading::ParallelReading(ReportWriter& reportWriter, int workerCount)
    : writer(reportWriter), mostWorkers(workerCount > 0 ? static_cast<std::size_t>(workerCount) : 0),
      tasks(mostWorkers * tasksPerWorker)
{
    // Room for every worker, so that keeping a started one never fails.
    workers.reserve(mostWorkers);
    if (mostWorkers > 0) {
        startWorker();
    }
    if (workers.empty()) {
        alone = std::make_unique<ImageReading>(writer);
    }
}

// One worker more, unless the system gives no more threads: the walk goes
// on with those it has.
void ParallelReading::startWorker()
{
    // A worker is its reader and buffers and its thread; where the memory or
    // the threads at hand give no more, the workers there are go on.
    std::unique_ptr<Worker> worker;
    try {
        worker = std::make_unique<Worker>(writer.factsWanted());
        worker->thread = std::thread(&ParallelReading::work, this, std::ref(*worker));
    } catch (const std::system_error&) {
        mostWorkers = workers.size();
        return;
    } catch (const std::bad_alloc&) {
        mostWorkers = workers.size();
        return;
    }
    workers.push_back(std::move(worker));
}

ParallelReading::~ParallelReading() { stop(); }

void ParallelReading::image(const std::string& path) { handOn(TaskKind::image, path, {}); }
void ParallelReading::archive(const std::string& path) { handOn(TaskKind::archive, path, {}); }
void ParallelReading::named(const std::string& path) { handOn(TaskKind::named, path, {}); }

void ParallelReading::unreadable(const std::string& path, const std::string& reason)
{
    handOn(TaskKind::unreadable, path, reason);
}

void ParallelReading::note(const std::string& text) { handOn(TaskKind::note, {}, text); }

void ParallelReading::finish()
{
    while (written < filled) {
        writeOldest();
    }
}

void ParallelReading::handOn(TaskKind kind, const std::string& path, const std::string& text)
{
    if (alone) {
        read(*alone, kind, path, text);
        return;
    }
    while (filled - written == tasks.size()) {
        writeOldest();
    }
    // No worker touches a task past those handed on.
    Task& task = tasks[filled % tasks.size()];
    task.kind = kind;
    task.path = path;
    task.text = text;
    task.steps.clear();
    task.done.store(false, std::memory_order_relaxed);
    ++filled;
    if (filled % batch == 0) {
        publish();
    }
    // What is done already goes out now, so that the report keeps pace
    // with the walk.
    while (written < filled && tasks[written % tasks.size()].done.load(std::memory_order_acquire)) {
        writeOldest();
    }
}

// Hands the tasks filled in on to the workers. A sleeping worker is woken,
// or one more started, only when those awake are two batches behind (or
// none is awake): on the page cache a file takes about what waking a thread
// does, and a short walk starts no more threads than it needs.
void ParallelReading::publish()
{
    bool another = false;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        handedOn = filled;
        const bool behind = handedOn - taken >= 2 * batch;
        if (sleeping > 0 && (behind || sleeping == workers.size())) {
            taskReady.notify_one();
        } else if (sleeping == 0 && behind) {
            another = workers.size() < mostWorkers;
        }
    }
    if (another) {
        startWorker();
    }
}

// Waits for the oldest task, then writes what it gave.
void ParallelReading::writeOldest()
{
    Task& task = tasks[written % tasks.size()];
    if (!task.done.load(std::memory_order_acquire)) {
        std::unique_lock<std::mutex> lock(mutex);
        // Before the walk waits, every task it filled in is being read.
        handedOn = filled;
        if (sleeping > 0 && taken < handedOn) {
            taskReady.notify_all();
        } else if (taken < handedOn && workers.size() < mostWorkers) {
            startWorker();
        }
        writerWaits = true;
        awaited = written;
        taskDone.wait(lock, [&task] { return task.done.load(std::memory_order_acquire); });
        writerWaits = false;
    }
    for (Step& step : task.steps) {
        if (auto* facts = std::get_if<ImageFacts>(&step)) {
            writer.image(std::move(*facts));
        } else if (const auto* failed = std::get_if<Unreadable>(&step)) {
            writer.unreadable(failed->place, failed->reason);
        } else if (const auto* found = std::get_if<Found>(&step)) {
            writer.addFound(found->count);
        } else if (const auto* noted = std::get_if<Note>(&step)) {
            writer.note(noted->text);
        }
    }
    task.steps.clear();
    ++written;
}

// Takes the next tasks in walk order, up to a batch, and reads them; the
// writer, when it waits for one of them, is woken once they are all read.
void ParallelReading::work(Worker& worker)
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        if (!stopping && taken == handedOn) {
            ++sleeping;
            taskReady.wait(lock, [this] { return stopping || taken < handedOn; });
            --sleeping;
        }
        if (taken == handedOn) {
            return;
        }
        const std::size_t first = taken;
        taken += std::min(handedOn - taken, batch);
        const std::size_t end = taken;
        // More than this worker takes: another may help.
        if (sleeping > 0 && handedOn - taken >= 2 * batch) {
            taskReady.notify_one();
        }
        lock.unlock();
        for (std::size_t index = first; index < end; ++index) {
            Task& task = tasks[index % tasks.size()];
            worker.output.into(task.steps);
            read(*worker.reading, task.kind, task.path, task.text);
            task.done.store(true, std::memory_order_release);
        }
        lock.lock();
        if (writerWaits && awaited >= first && awaited < end) {
            taskDone.notify_one();
        }
    }
}

void ParallelReading::read(ImageReading& reading, TaskKind kind, const std::string& path, const std::string& text)
{
    switch (kind) {
    case TaskKind::image:
        reading.image(path);
        break;
    case TaskKind::archive:
        reading.archive(path);
        break;
    case TaskKind::named:
        reading.named(path);
        break;
    case TaskKind::unreadable:
        reading.unreadable(path, text);
        break;
    case TaskKind::note:
        reading.note(text);
        break;
    }
}

void ParallelReading::stop()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    taskReady.notify_all();
    for (const std::unique_ptr<Worker>& worker : workers) {
        if (worker->thread.joinable()) {
            worker->thread.join();
        }
    }
}
