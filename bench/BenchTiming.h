#pragma once

#include <benchmark/benchmark.h>
#include <chrono>

namespace tessivane::bench {

// Mean wall-clock seconds per iteration since `start`, once the state's loop has ended.
inline double secondsPerIteration(const benchmark::State& state,
                                  std::chrono::steady_clock::time_point start) {
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / static_cast<double>(state.iterations());
}

// Runs `body` once per iteration and returns the mean wall-clock seconds of one run.
template <typename F> double secondsPerRun(benchmark::State& state, F body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
    }
    return secondsPerIteration(state, start);
}

} // namespace tessivane::bench
