/*
 * Packs and unpacks zlib streams that end in a 4-byte little-endian length trailer, turning zlib
 * failures into EZCompressionError or EZDecompressionError. CompressBlock deflates in one Z_FINISH
 * loop into a buffer grown 256 bytes at a time, then appends the input length. DecompressBlock and
 * DecompressBuf choose a first output size and hand the work to Inflate. Inflate grows the output
 * by a fixed step until the stream ends, then trims it to the bytes produced. Once initialised,
 * each z_stream is ended on every way out, including thrown errors.
 */
#include "ZCodec.h"

#include <QtEndian>
#include <zlib.h>

namespace {

// Unknown codes, positive ones included, fall through to the plain "error".
QString ZMessage(int code) {
    switch (code) {
    case Z_ERRNO:
        return QStringLiteral("file error");
    case Z_STREAM_ERROR:
        return QStringLiteral("stream error");
    case Z_DATA_ERROR:
        return QStringLiteral("data error");
    case Z_MEM_ERROR:
        return QStringLiteral("insufficient memory");
    case Z_BUF_ERROR:
        return QStringLiteral("buffer error");
    case Z_VERSION_ERROR:
        return QStringLiteral("incompatible version");
    default:
        return QStringLiteral("error");
    }
}

// For example, 1 gives 256, 256 stays 256 and 257 gives 512.
qint64 RoundUp256(qint64 n) {
    return (n + 255) / 256 * 256;
}

// deflate cannot expand data by more than this factor; a trailer claiming
// more is damaged, so it never sets the first allocation.
constexpr qint64 kMaxRatio = 1032;

// Inflates `size` bytes; `finishFlush` selects Z_FINISH, `fail` makes the error.
template <typename Fail>
QByteArray Inflate(const unsigned char* data, qint64 size, qint64 firstOut, qint64 step,
                   int windowBits, bool finishFlush, Fail fail, qint64 maxOut = 0) {
    // A failing inflateInit2 is raised before the try block because there is no stream to end yet.
    z_stream zs{};
    int rc = inflateInit2(&zs, windowBits);
    if (rc < 0)
        fail(rc);
    QByteArray out;
    try {
        // The buffer gets at least one byte, so the first call has somewhere to write even when
        // the estimate is 0.
        out.resize(std::max<qint64>(firstOut, 1));
        zs.next_in = const_cast<unsigned char*>(data);
        zs.avail_in = uInt(size);
        zs.next_out = reinterpret_cast<unsigned char*>(out.data());
        zs.avail_out = uInt(out.size());
        for (;;) {
            rc = inflate(&zs, finishFlush ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_END)
                break;
            // No block is packed with a preset dictionary; without this the
            // output would grow forever waiting for one.
            if (rc == Z_NEED_DICT)
                fail(Z_DATA_ERROR);
            // Z_BUF_ERROR with a full output only means more room is needed; any other negative
            // code is fatal.
            if (rc < 0 && !(rc == Z_BUF_ERROR && zs.avail_out == 0))
                fail(rc);
            if (zs.avail_out != 0 && zs.avail_in == 0)
                fail(Z_BUF_ERROR); // the input ended before the stream did
            const qint64 done = qint64(zs.total_out);
            // This runs only while the stream is unfinished, so output of exactly maxOut bytes
            // still succeeds.
            if (maxOut > 0 && done >= maxOut)
                fail(Z_MEM_ERROR);
            out.resize(maxOut > 0 ? std::min(out.size() + step, maxOut) : out.size() + step);
            // The resize may move the buffer, so the pointer is rebuilt from total_out rather than
            // kept.
            zs.next_out = reinterpret_cast<unsigned char*>(out.data()) + done;
            zs.avail_out = uInt(out.size() - done);
        }
        rc = inflateEnd(&zs);
        if (rc < 0)
            fail(rc);
        // Drops the unused tail of the last growth step.
        out.resize(qint64(zs.total_out));
        return out;
    } catch (...) {
        // Releases zlib's state when fail or a growing resize throws, then rethrows the same
        // exception.
        inflateEnd(&zs);
        throw;
    }
}

} // namespace

QByteArray CompressBlock(const QByteArray& in, int levelIndex, int windowBits, int memLevel,
                         int strategyIndex) {
    static const int levels[] = {Z_NO_COMPRESSION, Z_BEST_SPEED, Z_DEFAULT_COMPRESSION,
                                 Z_BEST_COMPRESSION};
    static const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE};
    // Out-of-range indexes are rejected before they can index the tables.
    if (levelIndex < 0 || levelIndex > 3 || strategyIndex < 0 || strategyIndex > 3)
        throw EZCompressionError(ZMessage(Z_STREAM_ERROR));
    z_stream zs{};
    int rc = deflateInit2(&zs, levels[levelIndex], Z_DEFLATED, windowBits, memLevel,
                          strategies[strategyIndex]);
    if (rc < 0)
        throw EZCompressionError(ZMessage(rc));
    QByteArray out;
    try {
        const qint64 n = in.size();
        // The buffer starts at the input size plus a tenth plus 12, rounded up to 256: 1000 bytes
        // give 1112, rounded to 1280.
        out.resize(RoundUp256(n / 10 + n + 12));
        zs.next_in = reinterpret_cast<unsigned char*>(const_cast<char*>(in.constData()));
        zs.avail_in = uInt(n);
        zs.next_out = reinterpret_cast<unsigned char*>(out.data());
        zs.avail_out = uInt(out.size());
        while ((rc = deflate(&zs, Z_FINISH)) != Z_STREAM_END) {
            if (rc < 0 && rc != Z_BUF_ERROR)
                throw EZCompressionError(ZMessage(rc));
            const qint64 done = qint64(zs.total_out);
            out.resize(out.size() + 256);
            zs.next_out = reinterpret_cast<unsigned char*>(out.data()) + done;
            zs.avail_out = uInt(out.size() - done);
        }
        rc = deflateEnd(&zs);
        if (rc < 0)
            throw EZCompressionError(ZMessage(rc));
    } catch (...) {
        deflateEnd(&zs);
        throw;
    }
    // The trailer goes right after the compressed bytes, taking the place of the buffer's slack.
    const qint64 packed = qint64(zs.total_out);
    out.resize(packed + 4);
    // This is the input length, which DecompressBlock reads back as its first output size.
    qToLittleEndian<int32_t>(int32_t(zs.total_in), out.data() + packed);
    return out;
}

QByteArray DecompressBlock(const QByteArray& in, int windowBits, int outEstimate) {
    auto fail = [](int rc) -> void { throw EZDecompressionError(ZMessage(rc)); };
    const auto* data = reinterpret_cast<const unsigned char*>(in.constData());
    // The growth step is the input size rounded up to 256, at least 256, so 1000 input bytes grow
    // the output by 1024 at a time.
    const qint64 step = std::max<qint64>(256, RoundUp256(in.size()));
    qint64 inSize = in.size();
    qint64 first = outEstimate;
    // The trailer is split off only when no estimate is given; with an estimate the whole input is
    // treated as the stream.
    if (outEstimate == 0) {
        if (in.size() < 4)
            fail(Z_BUF_ERROR);
        inSize -= 4;
        first = qFromLittleEndian<int32_t>(data + inSize);
    }
    // Never trust the trailer for more than deflate could have produced.
    first = std::clamp<qint64>(first, 0, inSize * kMaxRatio + 256);
    if (first == 0)
        first = step;
    // Inflate runs with Z_NO_FLUSH here, and any input after the end of the stream is left unread.
    return Inflate(data, inSize, first, step, windowBits, false, fail);
}

QByteArray DecompressBuf(const QByteArray& in, int outEstimate, qint64 maxOut) {
    // Every failure reports the same message, whatever the zlib code.
    auto fail = [](int) -> void { throw EZDecompressionError(QStringLiteral("error")); };
    const auto* data = reinterpret_cast<const unsigned char*>(in.constData());
    const qint64 step = std::max<qint64>(256, RoundUp256(in.size()));
    qint64 first = outEstimate > 0 ? outEstimate : step;
    // The lower bound is 1 rather than 0, so the estimate never needs the fallback to the step.
    first = std::clamp<qint64>(first, 1, qint64(in.size()) * kMaxRatio + 256);
    if (maxOut > 0)
        first = std::min(first, maxOut);
    // MAX_WBITS selects a zlib-wrapped stream with the largest window, and Z_FINISH asks for the
    // whole stream at once; a positive maxOut stops the buffer from growing past that size.
    return Inflate(data, in.size(), first, step, MAX_WBITS, true, fail, maxOut);
}
