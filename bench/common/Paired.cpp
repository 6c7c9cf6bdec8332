#include "common/Paired.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int64_t BytesWritten() {
    // The kernel gives this file a size of 0, so it is read line by line.
    std::FILE* io = std::fopen("/proc/self/io", "r");
    if (!io)
        return -1;
    long long bytes = -1;
    char line[128];
    while (std::fgets(line, sizeof line, io))
        if (std::strncmp(line, "wchar:", 6) == 0)
            bytes = std::atoll(line + 6);
    std::fclose(io);
    return bytes;
}

int RunGuiBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
