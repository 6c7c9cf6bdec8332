#include "FuzzTargets.h"

#include <QGuiApplication>

// 3.06a descriptions are read into rich-text documents, which need fonts.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::OldBase(data, size);
}
