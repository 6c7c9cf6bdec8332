/*
 * Helpers for benchmark programs: numbers read from /proc files, and Google Benchmark runs, with
 * or without a Qt GUI application around them.
 */
#include "common/Paired.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int64_t ProcNumber(const char* file, const char* key) {
    // The kernel gives these files a size of 0, so they are read line by line.
    std::FILE* in = std::fopen(file, "r");
    if (!in)
        return -1;
    const size_t length = std::strlen(key);
    long long number = -1;
    char line[128];
    // The key must be followed directly by a colon, so a key that is a prefix of a longer key does
    // not match. When several lines match, the last one wins.
    while (std::fgets(line, sizeof line, in))
        if (std::strncmp(line, key, length) == 0 && line[length] == ':')
            number = std::atoll(line + length + 1);
    std::fclose(in);
    return number;
}

int64_t BytesWritten() {
    return ProcNumber("/proc/self/io", "wchar");
}

int RunBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

int RunGuiBenchmarks(int argc, char** argv) {
    // Offscreen is used only when no platform is chosen, so no display is needed. The
    // QGuiApplication lives through the whole benchmark run.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
