/*
 * Runs a pool of helper threads that split one run's bands with the calling thread. run publishes
 * the job and counters under mutex_ and bumps generation_. Helpers waiting in serve wake and call
 * work, which hands out band numbers from next_ until count_ is reached. The last finished band
 * wakes run through done_. runMutex_ allows one run at a time, since job_ and the counters are
 * shared by every thread.
 */
#include "viewcore/band_workers.h"

#include <algorithm>
#include <utility>

namespace ktv
{

BandWorkers& BandWorkers::instance()
{
    // Three helpers at most: the station shares its machine with the camera and the prober.
    static BandWorkers* workers = new BandWorkers(
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 0, 3));
    return *workers;
}

BandWorkers::BandWorkers(int helpers)
{
    for (int i = 0; i < helpers; ++i)
        threads_.emplace_back([this] { serve(); });
}

BandWorkers::~BandWorkers()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // The notify comes after the lock is released, and the joins wait for each helper to leave
    // serve.
    start_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void BandWorkers::run(int count, const std::function<void(int band)>& job)
{
    if (count <= 0)
        return;
    const std::lock_guard one(runMutex_);
    // A single band, or no helpers, is drawn inline without touching the shared counters and
    // without counting a side-by-side run.
    if (count == 1 || threads_.empty()) {
        for (int band = 0; band < count; ++band)
            job(band);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        job_ = &job;
        count_ = count;
        next_ = 0;
        remaining_ = count;
        error_ = nullptr;
        // The new generation is what a waiting helper compares against its last seen value, so
        // each run is picked up once per helper.
        ++generation_;
    }
    ++sideBySide_;
    start_.notify_all();
    work();
    std::unique_lock lock(mutex_);
    // Waiting on remaining_ rather than next_ also covers bands that helpers are still drawing
    // after the last band was handed out.
    done_.wait(lock, [&] { return remaining_ == 0; });
    // With job_ cleared, a helper that wakes late finds no work. The job reference is used only
    // until this wait ends.
    job_ = nullptr;
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
}

void BandWorkers::work()
{
    for (;;) {
        const std::function<void(int)>* job = nullptr;
        int band = 0;
        {
            const std::lock_guard lock(mutex_);
            // A helper that arrives after every band was taken returns at once.
            if (!job_ || next_ >= count_)
                return;
            job = job_;
            band = next_++;
        }
        std::exception_ptr error;
        // The exception is caught so remaining_ is still decremented and run cannot hang; only the
        // first error is kept.
        try {
            (*job)(band);
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(mutex_);
        if (error && !error_)
            error_ = error;
        if (--remaining_ == 0)
            done_.notify_all();
    }
}

void BandWorkers::serve()
{
    unsigned seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_)
                return;
            seen = generation_;
        }
        work();
    }
}

} // namespace ktv
