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

    // How many threads can draw at once: the caller and the helpers.
    int threads() const { return static_cast<int>(threads_.size()) + 1; }
    // Calls job(band) once for each band 0 .. count - 1 and returns when every band is done; the
    // first exception of a band is thrown here. The caller takes bands too, one after the other,
    // and the helpers take the others as soon as they run: a busy machine that keeps the helpers
    // waiting slows the caller no more than drawing every band itself.
    void run(int count, const std::function<void(int band)>& job);
    // How many times bands were offered to the helpers.
    std::uint64_t sideBySideRuns() const { return sideBySide_.load(); }

private:
    void serve();
    // Takes bands until none is left.
    void work();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable start_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int count_ = 0;
    int next_ = 0;
    int remaining_ = 0;
    unsigned generation_ = 0;
    bool stopping_ = false;
    std::exception_ptr error_;
    std::mutex runMutex_; // one picture at a time
    std::atomic<std::uint64_t> sideBySide_ { 0 };
};

} // namespace ktv
