#pragma once
// Benchmarks measured against a reference in the same run: every iteration
// runs the measured work and then the reference, each timing itself (so set-up
// such as copying a file stays out). The benchmark's time is the measured
// work's; the counters give the reference's time, the ratio of the two and
// the goal the ratio should meet, so the figure holds on a noisy machine.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <chrono>
#include <cstdint>
#include <utility>

// Seconds that Work takes.
template <class Work> double Seconds(Work&& work) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    std::forward<Work>(work)();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Measured and Reference each return the seconds of their timed part.
template <class Measured, class Reference>
void RunPaired(benchmark::State& state, double goal, Measured&& measured, Reference&& reference) {
    double measuredSeconds = 0;
    double referenceSeconds = 0;
    for (auto _ : state) {
        const double m = measured();
        if (state.error_occurred())
            return;
        measuredSeconds += m;
        referenceSeconds += reference();
        state.SetIterationTime(m);
    }
    const double iterations = double(state.iterations());
    state.counters["ref_ms"] = referenceSeconds / iterations * 1000.0;
    state.counters["ratio"] = measuredSeconds / referenceSeconds;
    state.counters["goal"] = goal;
}

// Bytes this process has handed to write(2) so far (/proc/self/io "wchar");
// -1 when the kernel does not say.
int64_t BytesWritten();
// The number after "Key:" in a file of /proc; -1 when the file says none.
int64_t ProcNumber(const char* file, const char* key);

// The benchmarks the arguments select. Returns the exit status.
int RunBenchmarks(int argc, char** argv);

// The main program of benchmarks that need Qt Gui (fonts of rich-text
// documents, images): a QGuiApplication on the offscreen platform unless one
// is set, then the benchmarks the arguments select. Returns the exit status.
int RunGuiBenchmarks(int argc, char** argv);
