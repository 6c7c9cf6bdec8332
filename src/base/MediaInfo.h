#pragma once
// Probing a video file for its size and its video and audio streams, as the
// film edit dialog and the time calculator record them.
#include "base/FilmTypes.h"

#include <QString>
#include <cstdint>
#include <memory>

// The result of one probe. The caller owns the chains and may move them into
// a TVideoFile.
struct TMediaInfo {
    int64_t Size = 0; // bytes, 0 when the file cannot be opened
    std::unique_ptr<TVideoStream> FirstVideo;
    std::unique_ptr<TAudioStream> FirstAudio;
    bool Found = false; // at least one stream of any kind
};

// Never raises: a missing, unreadable, damaged or unknown file, or one that is
// not a regular file, gives Found false and no streams. Probing reads only the
// named file (references inside it to other files or addresses are not
// followed) and is capped in time and in bytes read, so it cannot hang on a
// damaged or hostile file.
TMediaInfo GetMediaInfo(const QString& fileName);

// Frees both chains of a probe result that the caller did not take over.
void FreeFileStreams(TMediaInfo& info);

// Stream length in whole seconds, rounded to nearest with ties to even
// (5399.5 gives 5400, 2.5 gives 2); negative, NaN and huge values are clamped
// to 0..INT32_MAX.
int32_t RoundDuration(double seconds);
// Kilobits per second as stored: average bytes per second * 8 div 1000 in
// unsigned 32-bit arithmetic.
int32_t AudioBitRate(uint32_t averageBytesPerSecond);
