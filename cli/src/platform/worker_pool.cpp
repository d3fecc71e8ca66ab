/*
 * Spreads an index range over threads that claim pieces from a shared counter, with the calling
 * thread working as number 0. A run publishes its settings under the mutex, raises the generation
 * to wake the others, and blocks until they have all reported back. That wait keeps the caller's
 * task alive while it is used, and the settings allow one run at a time.
 */
#include "platform/worker_pool.h"

#include <algorithm>

namespace ruxrs {

unsigned WorkerPool::defaultWorkers() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

WorkerPool::WorkerPool(unsigned workers) : workers_(workers == 0 ? 1 : workers) {
    for (unsigned w = 1; w < workers_; ++w) threads_.emplace_back([this, w] { loop(w); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    start_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkerPool::pieces(unsigned worker) {
    try {
        for (;;) {
            const size_t begin = next_.fetch_add(pieceSize_);
            if (begin >= count_) break;
            (*task_)(begin, std::min(begin + pieceSize_, count_), worker);
        }
    } catch (...) {
        // Pieces already begun still finish; only the first exception is kept, for the caller.
        next_.store(count_);  // the others stop at their next piece
        std::lock_guard<std::mutex> lock(mutex_);
        if (!error_) error_ = std::current_exception();
    }
}

void WorkerPool::loop(unsigned worker) {
    unsigned long seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Comparing generations lets a worker that was not yet waiting at the notification
            // still find the new run.
            start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
        }
        pieces(worker);
        std::lock_guard<std::mutex> lock(mutex_);
        if (--pending_ == 0) done_.notify_one();
    }
}

void WorkerPool::run(size_t count, const Task& task, size_t minPiece) {
    // About eight pieces per worker, to even out uneven work: 1000 items on 4 workers give 1000 /
    // 32 = 31 per piece.
    runPieces(count, task, std::max<size_t>(std::max<size_t>(minPiece, 1), count / (size_t{8} * workers_)));
}

void WorkerPool::runEach(size_t count, const Task& task) { runPieces(count, task, 1); }

void WorkerPool::runPieces(size_t count, const Task& task, size_t pieceSize) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = &task;
        count_ = count;
        pieceSize_ = pieceSize;
        next_.store(0);
        // The caller is not counted, so with one worker the final wait passes immediately.
        pending_ = workers_ - 1;
        error_ = nullptr;
        ++generation_;
    }
    start_.notify_all();
    pieces(0);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return pending_ == 0; });
    if (error_) std::rethrow_exception(error_);
}

}  // namespace ruxrs
