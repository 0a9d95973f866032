#include "info/walk/ParallelReading.h"

#include <new>

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

// A worker: its reading, whose events it keeps in the task at hand, and
// its thread.
struct ParallelReading::Worker : public ReadingOutput {
    explicit Worker(ParallelReading& parallelReading)
        : owner(parallelReading), wanted(parallelReading.writer.factsWanted()),
          reading(std::make_unique<ImageReading>(*this))
    {
    }

    // The task read next, whose events start with room for one.
    void beginTask(std::size_t index, Task& taskAtHand)
    {
        taskIndex = index;
        task = &taskAtHand;
        mayHold = 1;
    }

    FactsWanted factsWanted() const override { return wanted; }

    void write(ReadingEvent&& event) override
    {
        if (task->events.size() >= mayHold) {
            mayHold = owner.makeRoom(taskIndex, *task);
        }
        task->events.push_back(std::move(event));
    }

    ParallelReading& owner;
    FactsWanted wanted;
    std::size_t taskIndex = 0;
    Task* task = nullptr;
    // The events the task may hold before it makes room for more.
    std::size_t mayHold = 1;
    std::unique_ptr<ImageReading> reading;
    std::thread thread;
};

ParallelReading::ParallelReading(ReportWriter& reportWriter, int workerCount)
    : writer(reportWriter), workerLimit(workerCount > 0 ? static_cast<std::size_t>(workerCount) : 0),
      tasks(workerLimit * tasksPerWorker), roomLeft(workerLimit * roomPerWorker)
{
    // Room for every worker, so that keeping a started one never fails.
    workers.reserve(workerLimit);
    if (workerLimit > 0) {
        startWorker();
    }
    if (workers.empty()) {
        walkThreadReading = std::make_unique<ImageReading>(writer);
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
        workerLimit = workers.size();
        return;
    } catch (const std::bad_alloc&) {
        workerLimit = workers.size();
        return;
    }
    workers.push_back(std::move(worker));
}

ParallelReading::~ParallelReading() { stop(); }

void ParallelReading::finish()
{
    while (written < filled) {
        writeOldest();
    }
}

void ParallelReading::take(const FoundFile& file)
{
    if (walkThreadReading) {
        walkThreadReading->take(file);
        return;
    }
    while (filled - written == tasks.size()) {
        writeOldest();
    }
    // No worker touches a task past those handed on.
    Task& task = tasks[filled % tasks.size()];
    task.file = file;
    task.events.clear();
    task.done.store(false, std::memory_order_relaxed);
    ++filled;
    if (filled % filesAtOnce == 0) {
        handToWorkers();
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
void ParallelReading::handToWorkers()
{
    bool another = false;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        handedOn = filled;
        const bool behind = handedOn - taken >= 2 * filesAtOnce;
        if (sleeping > 0 && (behind || sleeping == workers.size())) {
            taskReady.notify_one();
        } else if (sleeping == 0 && behind) {
            another = workers.size() < workerLimit;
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
        } else if (taken < handedOn && workers.size() < workerLimit) {
            startWorker();
        }
        writerWaits = true;
        awaitedTask = written;
        taskDone.wait(lock, [&task] {
            return task.done.load(std::memory_order_acquire) || task.handedOver.load(std::memory_order_acquire);
        });
        writerWaits = false;
    }
    // What was handed on came before the events that the worker kept.
    if (task.handedOver.load(std::memory_order_acquire)) {
        writeHanded(task);
    }
    writeEvents(task.events);
    if (task.roomTaken > 0) {
        const std::lock_guard<std::mutex> lock(mutex);
        roomLeft += task.roomTaken;
        task.roomTaken = 0;
    }
    ++written;
    // A worker that waits for room, or for its task's turn, looks again.
    beingWritten.store(written);
    if (makingRoom.load() > 0) {
        const std::lock_guard<std::mutex> lock(mutex);
        roomMade.notify_all();
    }
}

// Takes the events that the worker of task handed on, and writes them
// while it reads on.
void ParallelReading::writeHanded(Task& task)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        takenEvents.swap(task.handedEvents);
        roomLeft += task.handedRoom;
        task.handedRoom = 0;
        task.handedOver.store(false, std::memory_order_relaxed);
        if (makingRoom.load() > 0) {
            roomMade.notify_all();
        }
    }
    writeEvents(takenEvents);
}

void ParallelReading::writeEvents(std::vector<ReadingEvent>& events)
{
    for (ReadingEvent& event : events) {
        writer.write(std::move(event));
    }
    events.clear();
}

// Room for more events of the task at index, which holds as many as it may:
// the task being written hands them on to the writer, once the writer has
// taken those handed on before; any other takes more of the shared room,
// or waits for it or for its turn. Gives the events the task may hold now.
std::size_t ParallelReading::makeRoom(std::size_t index, Task& task)
{
    std::unique_lock<std::mutex> lock(mutex);
    // Counted before the turn is looked at, so that the writer, which moves
    // on and then looks at this count, wakes this worker or is seen to
    // have moved on.
    makingRoom.fetch_add(1);
    std::size_t mayHold = 0;
    while (mayHold == 0) {
        if (stopping) {
            // Nobody writes them any more.
            task.events.clear();
            mayHold = membersAtOnce;
        } else if (index == beingWritten.load()) {
            if (!task.handedOver.load(std::memory_order_relaxed)) {
                task.handedEvents.swap(task.events);
                task.handedRoom = task.roomTaken;
                task.roomTaken = 0;
                task.handedOver.store(true, std::memory_order_release);
                if (writerWaits && awaitedTask == index) {
                    taskDone.notify_one();
                }
                mayHold = membersAtOnce;
            }
        } else if (roomLeft >= membersAtOnce) {
            roomLeft -= membersAtOnce;
            task.roomTaken += membersAtOnce;
            mayHold = task.events.size() + membersAtOnce;
        }
        if (mayHold == 0) {
            // The writer may wait for a task this worker read before this
            // one and has not said so yet.
            if (writerWaits) {
                taskDone.notify_one();
            }
            roomMade.wait(lock);
        }
    }
    makingRoom.fetch_sub(1);
    return mayHold;
}

// Takes the next tasks in walk order, up to filesAtOnce, and reads them; the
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
        taken += std::min(handedOn - taken, filesAtOnce);
        const std::size_t end = taken;
        // More than this worker takes: another may help.
        if (sleeping > 0 && handedOn - taken >= 2 * filesAtOnce) {
            taskReady.notify_one();
        }
        lock.unlock();
        for (std::size_t index = first; index < end; ++index) {
            Task& task = tasks[index % tasks.size()];
            worker.beginTask(index, task);
            worker.reading->take(task.file);
            task.done.store(true, std::memory_order_release);
        }
        lock.lock();
        if (writerWaits && awaitedTask >= first && awaitedTask < end) {
            taskDone.notify_one();
        }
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
