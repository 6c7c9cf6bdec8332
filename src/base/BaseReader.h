#pragma once
// The parts of the base reader that the read-error dialog uses.
#include "base/Errors.h"
#include "base/FilmTypes.h"

#include <QString>

// Raised for a file that cannot be a base (too short for a header, an
// impossible header, no first record where one must be); it is left as it is.
class ENotABase : public EFOpenError {
    using EFOpenError::EFOpenError;
};

// The record and end fields of a record header, kept for an error report.
struct TRecordHeader {
    int32_t Prev = 0;
    int32_t End = 0;
};

#include <memory>

class TReadAheadFile;
class TStream;
class TStrList;
// A count of blocks read from the file that fits the bytes left, each block
// taking at least MinBlock bytes.
bool CountFits(TStream& s, int64_t count, qint64 minBlock);
// Reads a stored string list; false when its counts do not fit.
bool ReadList(TStream& s, TStrList& list);
// Reads the tagged film record at the file's position, no further than
// Limit, into a new Film (its description skipped, its place remembered) and
// moves the position past what was read; returns 0 when it is complete, else
// the tag that was expected where the damage was found.
uint32_t ReadTaggedRecord(TReadAheadFile& file, qint64 limit, std::unique_ptr<TFilmType>& film,
                          int32_t filmId, TRecordHeader& header);
// A damaged record keeps what was read and becomes a record never stored.
void MarkDamaged(TFilmType& film);

// The text that names the damaged part for an expected block tag.
QString DamagedPartText(uint32_t tag);

// Writes the diagnostic extract of a damaged record: the read-error record
// (in-memory references written as zeros), a second record with the offsets
// of the copies, then the bytes of the previous, the damaged and the next
// record of the base file, each region clamped to the file. Raises the file
// errors of TMyFileStream.
void WriteReadErrorExtract(const TReadErrorInfo& info, const QString& extractFileName);
