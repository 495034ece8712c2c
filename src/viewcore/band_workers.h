// A few threads kept for drawing the bands of one picture side by side. They live as long as the
// program, so that each keeps the stamps it has drawn from one picture to the next.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ktv
{

class BandWorkers
{
public:
    // The program's workers: a few, fewer on a machine of few processors.
    static BandWorkers& instance();

    explicit BandWorkers(int helpers);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    // How many bands run at once: the caller's and one per helper.
    int bands() const { return static_cast<int>(threads_.size()) + 1; }
    // Calls job(band) for each band 0 .. count - 1 (at most bands()), band 0 on the calling
    // thread, and returns when every band is done; the first exception of a band is thrown here.
    void run(int count, const std::function<void(int band)>& job);
    // How many times more than one band ran side by side.
    std::uint64_t sideBySideRuns() const { return sideBySide_.load(); }

private:
    void serve(int band);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable start_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int count_ = 0;
    int pending_ = 0;
    unsigned generation_ = 0;
    bool stopping_ = false;
    std::exception_ptr error_;
    std::mutex runMutex_; // one picture at a time
    std::atomic<std::uint64_t> sideBySide_ { 0 };
};

} // namespace ktv
