#pragma once
// Memory benchmarks measure in fresh processes: this program started again
// with other arguments, which reports its own peak resident memory, so that
// nothing an earlier measurement left behind counts.
#include <QByteArray>
#include <vector>

struct TChildRun {
    QByteArray Out;     // what the process printed
    double Seconds = 0; // from its start to its end
    QByteArray Error;   // empty when it started and exited with status 0
};

// Runs /proc/self/exe with Args and waits for it.
TChildRun RunSelf(const std::vector<QByteArray>& args);

// The peak resident memory of this process (VmHWM), -1 when the kernel does
// not say. What wait4 reports would not do: the kernel carries the starting
// process's peak over into the program it executes.
long long OwnPeakKB();
