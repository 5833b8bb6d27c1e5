/*
 * Runs an indexed loop on a pool of threads that includes the caller, each thread taking the next
 * index from a shared atomic counter. With one job or fewer after clamping to count, the loop runs
 * on the calling thread alone.
 */
#include "model/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace model {

void parallelFor(int count, int jobs, const std::function<void(int)>& work) {
    if (jobs <= 0) jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    // A count of zero or below leaves jobs at most 1, so the inline loop runs nothing.
    jobs = std::min(jobs, count);
    if (jobs <= 1) {
        for (int i = 0; i < count; ++i) work(i);
        return;
    }
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto worker = [&] {
        for (int i; (i = next.fetch_add(1)) < count;) {
            try {
                work(i);
            } catch (...) {
                std::lock_guard lock(failureMutex);
                if (!failure) failure = std::current_exception();
                // Setting next to count ends the other workers' loops after their current item;
                // only the first exception is kept.
                next = count;  // stop handing out work
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < jobs; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace model
