#include "info/walk/ParallelReading.h"

#include <new>

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

// A worker: its reading, whose output it records as the steps of the task
// at hand, and its thread.
struct ParallelReading::Worker : public ReadingOutput {
    explicit Worker(ParallelReading& owner)
        : parallel(owner), wanted(owner.writer.factsWanted()), reading(std::make_unique<ImageReading>(*this))
    {
    }

    // The task read next, whose steps start with room for one.
    void into(std::size_t taskIndex, Task& taskAtHand)
    {
        index = taskIndex;
        task = &taskAtHand;
        kept = 1;
    }

    FactsWanted factsWanted() const override { return wanted; }
    void image(ImageFacts&& facts) override { record(Step(std::move(facts))); }
    void unreadable(const ImagePlace& place, const std::string& reason) override { record(Unreadable{place, reason}); }
    void addFound(std::int64_t count) override { record(Found{count}); }
    void note(const std::string& text) override { record(Note{text}); }

    void record(Step&& step)
    {
        if (task->steps.size() >= kept) {
            kept = parallel.makeRoom(index, *task);
        }
        task->steps.push_back(std::move(step));
    }

    ParallelReading& parallel;
    FactsWanted wanted;
    std::size_t index = 0;
    Task* task = nullptr;
    // The steps the task may hold before it makes room for more.
    std::size_t kept = 1;
    std::unique_ptr<ImageReading> reading;
    std::thread thread;
};

ParallelReading::ParallelReading(ReportWriter& reportWriter, int workerCount)
    : writer(reportWriter), mostWorkers(workerCount > 0 ? static_cast<std::size_t>(workerCount) : 0),
      tasks(mostWorkers * tasksPerWorker), room(mostWorkers * roomPerWorker)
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
        worker = std::make_unique<Worker>(*this);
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
    // What is done already goes out now, and what the oldest handed on, so
    // that the report keeps pace with the walk.
    while (written < filled) {
        Task& oldest = tasks[written % tasks.size()];
        if (oldest.done.load(std::memory_order_acquire)) {
            writeOldest();
            continue;
        }
        if (oldest.handedOver.load(std::memory_order_acquire)) {
            writeHanded(oldest);
        }
        break;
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

// Writes what the oldest task gives as it is handed on, until it is done.
void ParallelReading::writeOldest()
{
    Task& task = tasks[written % tasks.size()];
    while (!task.done.load(std::memory_order_acquire)) {
        if (task.handedOver.load(std::memory_order_acquire)) {
            writeHanded(task);
            continue;
        }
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
        taskDone.wait(lock, [&task] {
            return task.done.load(std::memory_order_acquire) || task.handedOver.load(std::memory_order_acquire);
        });
        writerWaits = false;
    }
    // What was handed on came before the steps that the worker kept.
    if (task.handedOver.load(std::memory_order_acquire)) {
        writeHanded(task);
    }
    writeSteps(task.steps);
    if (task.room > 0) {
        const std::lock_guard<std::mutex> lock(mutex);
        room += task.room;
        task.room = 0;
    }
    ++written;
    // A worker that waits for room, or for its task's turn, looks again.
    beingWritten.store(written);
    if (makingRoom.load() > 0) {
        const std::lock_guard<std::mutex> lock(mutex);
        roomMade.notify_all();
    }
}

// Takes the steps that the worker of task handed on, and writes them while
// it reads on.
void ParallelReading::writeHanded(Task& task)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        takenSteps.swap(task.handed);
        room += task.handedRoom;
        task.handedRoom = 0;
        task.handedOver.store(false, std::memory_order_relaxed);
        if (makingRoom.load() > 0) {
            roomMade.notify_all();
        }
    }
    writeSteps(takenSteps);
}

void ParallelReading::writeSteps(std::vector<Step>& steps)
{
    for (Step& step : steps) {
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
    steps.clear();
}

// Room for more steps of the task at index, which holds as many as it may:
// the task being written hands them on to the writer, once the writer has
// taken those handed on before; any other takes more of the shared room,
// or waits for it or for its turn. Gives the steps the task may hold now.
std::size_t ParallelReading::makeRoom(std::size_t index, Task& task)
{
    std::unique_lock<std::mutex> lock(mutex);
    // Counted before the turn is looked at, so that the writer, which moves
    // on and then looks at this count, wakes this worker or is seen to
    // have moved on.
    makingRoom.fetch_add(1);
    std::size_t kept = 0;
    while (kept == 0) {
        if (stopping) {
            // Nobody writes them any more.
            task.steps.clear();
            kept = membersAtOnce;
        } else if (index == beingWritten.load()) {
            if (!task.handedOver.load(std::memory_order_relaxed)) {
                task.handed.swap(task.steps);
                task.handedRoom = task.room;
                task.room = 0;
                task.handedOver.store(true, std::memory_order_release);
                if (writerWaits && awaited == index) {
                    taskDone.notify_one();
                }
                kept = membersAtOnce;
            }
        } else if (room >= membersAtOnce) {
            room -= membersAtOnce;
            task.room += membersAtOnce;
            kept = task.steps.size() + membersAtOnce;
        }
        if (kept == 0) {
            // The writer may wait for a task this worker read before this
            // one and has not said so yet.
            if (writerWaits) {
                taskDone.notify_one();
            }
            roomMade.wait(lock);
        }
    }
    makingRoom.fetch_sub(1);
    return kept;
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
            worker.into(index, task);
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
    roomMade.notify_all();
    for (const std::unique_ptr<Worker>& worker : workers) {
        if (worker->thread.joinable()) {
            worker->thread.join();
        }
    }
}
