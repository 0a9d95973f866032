#include "info/walk/ParallelReading.h"

#include <system_error>
#include <thread>
#include <utility>

#include "info/walk/ImageReading.h"

namespace {

// What a worker's reading gives, kept as the steps of the task at hand.
class RecordedOutput : public ReadingOutput {
public:
    explicit RecordedOutput(bool tracks) : listing(tracks) {}

    void into(std::vector<ParallelReading::Step>& taskSteps) { steps = &taskSteps; }

    bool listsTracks() const override { return listing; }
    void image(ImageFacts&& facts) override { steps->emplace_back(std::move(facts)); }
    void unreadable(const ImagePlace& place, const std::string& reason) override
    {
        steps->emplace_back(ParallelReading::Unreadable{place, reason});
    }
    void addFound(std::int64_t count) override { steps->emplace_back(ParallelReading::Found{count}); }
    void note(const std::string& text) override { steps->emplace_back(ParallelReading::Note{text}); }

private:
    bool listing;
    std::vector<ParallelReading::Step>* steps = nullptr;
};

}  // namespace

struct ParallelReading::Worker {
    explicit Worker(bool tracks) : output(tracks), reading(std::make_unique<ImageReading>(output)) {}

    RecordedOutput output;
    std::unique_ptr<ImageReading> reading;
    std::thread thread;
};

ParallelReading::ParallelReading(ReportWriter& reportWriter, int workerCount) : writer(reportWriter)
{
    tasks.resize(static_cast<std::size_t>(workerCount) * tasksPerWorker);
    for (int i = 0; i < workerCount; ++i) {
        auto worker = std::make_unique<Worker>(writer.listsTracks());
        try {
            worker->thread = std::thread(&ParallelReading::work, this, std::ref(*worker));
        } catch (const std::system_error&) {
            // No more threads: the walk goes on with those it has.
            break;
        }
        workers.push_back(std::move(worker));
    }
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
    std::unique_lock<std::mutex> lock(mutex);
    while (written < handedOn) {
        writeOldest(lock);
    }
}

void ParallelReading::handOn(TaskKind kind, const std::string& path, const std::string& text)
{
    std::unique_lock<std::mutex> lock(mutex);
    while (handedOn - written == tasks.size()) {
        writeOldest(lock);
    }
    Task& task = tasks[handedOn % tasks.size()];
    task.kind = kind;
    task.path = path;
    task.text = text;
    task.steps.clear();
    task.done = false;
    ++handedOn;
    taskReady.notify_one();
    // What is done already goes out now, so that the report keeps pace
    // with the walk.
    while (written < handedOn && tasks[written % tasks.size()].done) {
        writeOldest(lock);
    }
}

// Waits for the oldest task, then writes what it gave. The lock is let go
// meanwhile: no worker touches a task that is done.
void ParallelReading::writeOldest(std::unique_lock<std::mutex>& lock)
{
    Task& task = tasks[written % tasks.size()];
    taskDone.wait(lock, [&task] { return task.done; });
    lock.unlock();
    for (Step& step : task.steps) {
        if (auto* facts = std::get_if<ImageFacts>(&step)) {
            writer.image(std::move(*facts));
        } else if (const auto* failed = std::get_if<Unreadable>(&step)) {
            writer.unreadable(failed->place, failed->reason);
        } else if (const auto* found = std::get_if<Found>(&step)) {
            writer.addFound(found->count);
        } else if (const auto* note = std::get_if<Note>(&step)) {
            writer.note(note->text);
        }
    }
    task.steps.clear();
    lock.lock();
    ++written;
}

void ParallelReading::work(Worker& worker)
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        taskReady.wait(lock, [this] { return stopping || taken < handedOn; });
        if (taken == handedOn) {
            return;
        }
        Task& task = tasks[taken % tasks.size()];
        ++taken;
        lock.unlock();
        worker.output.into(task.steps);
        ImageReading& reading = *worker.reading;
        switch (task.kind) {
        case TaskKind::image:
            reading.image(task.path);
            break;
        case TaskKind::archive:
            reading.archive(task.path);
            break;
        case TaskKind::named:
            reading.named(task.path);
            break;
        case TaskKind::unreadable:
            reading.unreadable(task.path, task.text);
            break;
        case TaskKind::note:
            reading.note(task.text);
            break;
        }
        lock.lock();
        task.done = true;
        taskDone.notify_one();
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
