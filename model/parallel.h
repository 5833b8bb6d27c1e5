#pragma once
// Work spread over threads: each index is handed out once, in increasing order, to the
// next thread that is free.
#include <functional>

namespace model {

// Runs work(i) for i in [0, count) on up to jobs threads (0: all cores), the calling thread
// among them. The first exception thrown stops handing out further work and is rethrown
// once every thread has finished.
void parallelFor(int count, int jobs, const std::function<void(int)>& work);

}  // namespace model
