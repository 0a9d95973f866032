#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "info/walk/CollectionWalk.h"
#include "info/walk/ImageReading.h"
#include "info/walk/ReportWriter.h"

// Reads the files a walk hands on with several workers, each with an
// ImageReading of its own (its reader, buffers and archive reader), while
// the thread that walks is the one writer: it takes what each file gave in
// walk order and writes it through the ReportWriter, so that the output is
// byte for byte what one ImageReading writes. A file, an archive with all
// its members among them, is read by one worker. At most a fixed number of
// files are handed on and not yet written; at that number the walk waits
// for the oldest, so that a walk of any length holds as much.
//
// An archive's members go to the writer as they are read: the worker of
// the file being written hands them on a few at a time, and the writer
// takes them while the worker reads on. A file that waits for its turn
// keeps its first member, and the members after it only in a room that
// all the waiting files share; a worker whose file finds that room full
// waits for its turn. What waits is therefore a member a file handed on,
// the shared room and the few members on their way to the writer, however
// many members the archives hold.
//
// A file of the page cache is read in microseconds, about what waking a
// thread costs: so the walk hands files on a batch at a time, a worker
// takes a batch at a time, in walk order, and a worker is woken (or one
// more started) only when those awake fall two batches behind, or when the
// walk is about to wait.
//
// Without a worker (none asked for, or the system gives no thread), the
// walk's thread reads each file itself, as one ImageReading does.
class ParallelReading : public FoundFiles {
public:
    // The files that may wait, per worker.
    static constexpr int tasksPerWorker = 64;
    // The files handed on together, and the most a worker takes at a time.
    static constexpr std::size_t batch = 32;
    // The members of an archive handed on to the writer, or taken out of
    // the shared room, at a time.
    static constexpr std::size_t membersAtOnce = 4;
    // The shared room of the files waiting for their turn, in members, per
    // worker.
    static constexpr std::size_t roomPerWorker = 64;

    ParallelReading(ReportWriter& reportWriter, int workerCount);
    ~ParallelReading() override;
    ParallelReading(const ParallelReading&) = delete;
    ParallelReading& operator=(const ParallelReading&) = delete;

    // The workers that started: one at first, and more as the walk needs
    // them, up to the number asked; none when the system gives no thread.
    int workerCount() const { return static_cast<int>(workers.size()); }

    void image(const std::string& path) override;
    void archive(const std::string& path) override;
    void named(const std::string& path) override;
    void unreadable(const std::string& path, const std::string& reason) override;
    void note(const std::string& text) override;
    void finish() override;

    // What reading a file gave, in the order the reading gave it.
    struct Unreadable {
        ImagePlace place;
        std::string reason;
    };
    struct Found {
        std::int64_t count;
    };
    struct Note {
        std::string text;
    };
    using Step = std::variant<ImageFacts, Unreadable, Found, Note>;

private:
    enum class TaskKind { image, archive, named, unreadable, note };

    // A file handed on, and what its reading gave and the writer has not
    // taken yet.
    struct Task {
        TaskKind kind = TaskKind::image;
        std::string path;
        // The reason a path cannot be read, or the note.
        std::string text;
        // What the worker recorded since it last handed steps on; the
        // writer's once done is set.
        std::vector<Step> steps;
        // The shared room that steps take up, in members.
        std::size_t room = 0;
        // Under the mutex: the steps handed on for the writer to take, and
        // the shared room that they free when taken.
        std::vector<Step> handed;
        std::size_t handedRoom = 0;
        // Set by the worker when it hands steps on, and by the writer when
        // it takes them; looked at without the lock.
        std::atomic<bool> handedOver{false};
        // Set by the worker once the steps are all there; the writer looks
        // without the lock.
        std::atomic<bool> done{false};
    };
    struct Worker;

    void handOn(TaskKind kind, const std::string& path, const std::string& text);
    void startWorker();
    void publish();
    void writeOldest();
    void writeHanded(Task& task);
    void writeSteps(std::vector<Step>& steps);
    void work(Worker& worker);
    std::size_t makeRoom(std::size_t index, Task& task);
    static void read(ImageReading& reading, TaskKind kind, const std::string& path, const std::string& text);
    void stop();

    ReportWriter& writer;
    // The reading of the walk's own thread, when no worker started.
    std::unique_ptr<ImageReading> alone;
    std::vector<std::unique_ptr<Worker>> workers;
    std::size_t mostWorkers;
    // The tasks in a ring: task n stands at n % tasks.size().
    std::vector<Task> tasks;
    // Counts of tasks that only the walk's thread keeps: filled in by the
    // walk (a task is handed on a batch at a time), and written.
    std::size_t filled = 0;
    std::size_t written = 0;
    // The steps the writer takes from a task while it is being read.
    std::vector<Step> takenSteps;
    // The task being written, for the workers to see; and how many workers
    // are making room, whom the writer wakes when it moves on.
    std::atomic<std::size_t> beingWritten{0};
    std::atomic<std::size_t> makingRoom{0};

    std::mutex mutex;
    std::condition_variable taskReady;
    std::condition_variable taskDone;
    std::condition_variable roomMade;
    // Under the mutex: the tasks handed on to the workers and those they
    // took, the workers waiting for tasks, the task the writer waits for,
    // when it waits, and the shared room left.
    std::size_t handedOn = 0;
    std::size_t taken = 0;
    std::size_t sleeping = 0;
    bool writerWaits = false;
    std::size_t awaited = 0;
    std::size_t room = 0;
    bool stopping = false;
};
