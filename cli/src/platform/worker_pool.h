// A fixed set of threads that split a range of independent items (codewords) between
// them in small pieces taken in turn, so that a worker held up by another process does
// not hold up the rest. The calling thread works too, as worker 0.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ruxrs {

class WorkerPool {
public:
    using Task = std::function<void(size_t begin, size_t end, unsigned worker)>;

    explicit WorkerPool(unsigned workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned size() const { return workers_; }
    // Runs task over [0, count), in pieces [begin, end) in no particular order, and returns
    // when all are done; the first exception a worker raised is raised again here.
    // minPiece: the fewest items a piece holds (but the last); 1 for items of much work each.
    void run(size_t count, const Task& task, size_t minPiece = 16);
    // The same one item at a time, taken in order: for items of unequal work (a mix of kinds)
    // whose order matters to how the work overlaps.
    void runEach(size_t count, const Task& task);

    // The default number of workers: one per processor (at least one, when the count is
    // unknown). File I/O waits on the disk rather than a processor, so none is kept back.
    static unsigned defaultWorkers();

private:
    void runPieces(size_t count, const Task& task, size_t pieceSize);
    void loop(unsigned worker);
    void pieces(unsigned worker);

    unsigned workers_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable start_, done_;
    const Task* task_ = nullptr;
    size_t count_ = 0, pieceSize_ = 1;
    std::atomic<size_t> next_{0};
    unsigned long generation_ = 0;
    unsigned pending_ = 0;
    bool stopping_ = false;
    std::exception_ptr error_;
};

}  // namespace ruxrs
