// What the machine's cores give at the moment: a floating-point loop with no memory traffic
// and nothing shared, split over N threads (ksr_core_probe N). bench/commands.sh times it as
// it times the commands, so their two-core ratios can be read against the machine's own.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    const int threads = std::max(1, argc > 1 ? std::atoi(argv[1]) : 1);
    constexpr long kSteps = 10'000'000;
    std::vector<double> sums(std::size_t(threads), 0.0);
    auto work = [&](int t) {
        double s = 0;
        for (long i = t; i < kSteps; i += threads)
            s += std::cosh(1e-9 * double(i)) + std::expm1(1e-9 * double(i & 1023));
        sums[std::size_t(t)] = s;
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work, t);
    work(0);
    for (auto& p : pool) p.join();
    double total = 0;
    for (double s : sums) total += s;
    return total > 0 ? 0 : 1;
}
