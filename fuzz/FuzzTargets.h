#pragma once
// The bodies of the fuzz targets. The libFuzzer entry points in fuzz_*.cpp
// call them, and tests/tst_fuzzinputs.cpp replays the stored findings and
// seeds through the same functions in the normal test build. Each body
// accepts the errors a reader is designed to raise on bad input; anything
// else (another exception, a crash, a sanitizer report) is a finding.
#include "base/ConfigClass.h"
#include "base/Errors.h"
#include "base/Stream.h"
#include "base/ZCodec.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline QByteArray Bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

// Compressed blocks: unpacking any bytes either works or raises the codec's
// error; packing any bytes unpacks to the same bytes.
inline int ZCodec(const uint8_t* data, size_t size) {
    const QByteArray in = Bytes(data, size);
    try {
        DecompressBlock(in);
    } catch (const EZDecompressionError&) {
    }
    try {
        DecompressBuf(in);
    } catch (const EZDecompressionError&) {
    }
    const QByteArray block = CompressBlock(in);
    if (DecompressBlock(block) != in)
        Fail("a packed block does not unpack to its input");
    return 0;
}

// TConfig streams: loading any bytes either works or raises the loader's
// read error; what loaded saves to a stream that loads again and saves to
// the same bytes.
inline int Config(const uint8_t* data, size_t size) {
    TMemoryStream in(Bytes(data, size));
    TConfig config;
    try {
        config.LoadFromStream(in, 0);
    } catch (const EReadError&) {
        return 0;
    }
    TMemoryStream first;
    config.SaveToStream(first, 0);
    TConfig again;
    try {
        again.LoadFromStream(first, 0);
    } catch (const EReadError&) {
        Fail("a saved store does not load");
    }
    TMemoryStream second;
    again.SaveToStream(second, 0);
    if (first.Data() != second.Data())
        Fail("a loaded store saves differently after a second load");
    return 0;
}

} // namespace fuzz
