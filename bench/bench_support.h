#pragma once
// What the benchmarks share: quiet prompts and the median of repeated timings.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/common/prompts.h"

namespace corvane::bench {

// Messages go to standard error, so a benchmark shows why a load failed; questions say yes.
class SilentPrompts : public Prompts {
public:
    void Message(const std::string& text, Icon, const std::string&) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
    bool OkCancel(const std::string&) override { return true; }
    bool YesNo(const std::string&) override { return true; }
};

// The sorted times of `runs` calls of f, in milliseconds.
template <typename F>
std::vector<double> Time(int runs, F f) {
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        f();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

template <typename F>
double MedianMs(int runs, F f) {
    const std::vector<double> ms = Time(runs, f);
    return ms[ms.size() / 2];
}

// Processor time the process has used so far (user and system), in seconds.
inline double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

}  // namespace corvane::bench
