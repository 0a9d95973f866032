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

    // A file handed on, and once done, what its reading gave.
    struct Task {
        TaskKind kind = TaskKind::image;
        std::string path;
        // The reason a path cannot be read, or the note.
        std::string text;
        std::vector<Step> steps;
        // Set by the worker once the steps are all there; the writer looks
        // without the lock.
        std::atomic<bool> done{false};
    };
    struct Worker;

    void handOn(TaskKind kind, const std::string& path, const std::string& text);
    void startWorker();
    void publish();
    void writeOldest();
    void work(Worker& worker);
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

    std::mutex mutex;
    std::condition_variable taskReady;
    std::condition_variable taskDone;
    // Under the mutex: the tasks handed on to the workers and those they
    // took, the workers waiting for tasks, and the task the writer waits
    // for, when it waits.
    std::size_t handedOn = 0;
    std::size_t taken = 0;
    std::size_t sleeping = 0;
    bool writerWaits = false;
    std::size_t awaited = 0;
    bool stopping = false;
};
