#pragma once
// Compressed blocks of film descriptions: a zlib stream followed by the
// uncompressed length as int32 little-endian.
#include "Errors.h"

#include <QByteArray>

class EZLibError : public Exception {
    using Exception::Exception;
};
class EZCompressionError : public EZLibError {
    using EZLibError::EZLibError;
};
class EZDecompressionError : public EZLibError {
    using EZLibError::EZLibError;
};

// Level index into none, fastest, default, best (zlib 0, 1, -1, 9); strategy
// index into default, filtered, Huffman-only, RLE.
QByteArray CompressBlock(const QByteArray& in, int levelIndex = 3, int windowBits = 15,
                         int memLevel = 9, int strategyIndex = 0);
// Unpacks a block, trailer included. With outEstimate 0 the trailer gives
// the first output size. Raises EZDecompressionError with zlib's message.
QByteArray DecompressBlock(const QByteArray& in, int windowBits = 15, int outEstimate = 0);
// The same for the oldest stored descriptions; its error says "error".
// MaxOut > 0 refuses a block that unpacks to more bytes than that.
QByteArray DecompressBuf(const QByteArray& in, int outEstimate = 0, qint64 maxOut = 0);
