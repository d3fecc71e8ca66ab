/*
 * Splits a range of indices among workers, the calling thread being worker 0. run publishes the
 * task under the mutex and raises generation_; each thread in loop does its share and lowers
 * pending_, and run waits for 0, then rethrows the first exception caught. The task therefore
 * stays alive while threads use it.
 */
#include "worker_pool.h"

namespace ruxrs {

unsigned WorkerPool::defaultWorkers() {
    unsigned n = std::thread::hardware_concurrency();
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

void WorkerPool::piece(unsigned worker) {
    // Shares meet without gaps: a count of 10 over 4 workers gives 0-2, 2-5, 5-7 and 7-10, ends
    // excluded.
    const size_t begin = count_ * worker / workers_;
    const size_t end = count_ * (worker + 1) / workers_;
    if (begin == end) return;
    try {
        (*task_)(begin, end, worker);
    } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!error_) error_ = std::current_exception();
    }
}

void WorkerPool::loop(unsigned worker) {
    unsigned long seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Comparing generations keeps a worker from repeating a finished task, and from
            // missing one announced before it began to wait.
            start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
        }
        piece(worker);
        std::lock_guard<std::mutex> lock(mutex_);
        if (--pending_ == 0) done_.notify_one();
    }
}

void WorkerPool::run(size_t count, const Task& task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = &task;
        count_ = count;
        pending_ = workers_ - 1;
        error_ = nullptr;
        ++generation_;
    }
    start_.notify_all();
    piece(0);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return pending_ == 0; });
    if (error_) std::rethrow_exception(error_);
}

}  // namespace ruxrs
