#include "viewcore/band_workers.h"

#include <algorithm>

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
        threads_.emplace_back([this, band = i + 1] { serve(band); });
}

BandWorkers::~BandWorkers()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void BandWorkers::run(int count, const std::function<void(int band)>& job)
{
    count = std::clamp(count, 0, bands());
    if (count == 0)
        return;
    const std::lock_guard one(runMutex_);
    {
        const std::lock_guard lock(mutex_);
        job_ = &job;
        count_ = count;
        pending_ = count - 1;
        error_ = nullptr;
        ++generation_;
    }
    if (count > 1) {
        ++sideBySide_;
        start_.notify_all();
    }
    std::exception_ptr mine;
    try {
        job(0);
    } catch (...) {
        mine = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return pending_ == 0; });
    job_ = nullptr;
    if (mine)
        std::rethrow_exception(mine);
    if (error_)
        std::rethrow_exception(error_);
}

void BandWorkers::serve(int band)
{
    unsigned seen = 0;
    for (;;) {
        const std::function<void(int)>* job = nullptr;
        {
            std::unique_lock lock(mutex_);
            start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_)
                return;
            seen = generation_;
            if (band >= count_)
                continue;
            job = job_;
        }
        std::exception_ptr error;
        try {
            (*job)(band);
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(mutex_);
        if (error && !error_)
            error_ = error;
        if (--pending_ == 0)
            done_.notify_all();
    }
}

} // namespace ktv
