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

// The text that names the damaged part for an expected block tag.
QString DamagedPartText(uint32_t tag);

// Writes the diagnostic extract of a damaged record: the read-error record
// (in-memory references written as zeros), a second record with the offsets
// of the copies, then the bytes of the previous, the damaged and the next
// record of the base file, each region clamped to the file. Raises the file
// errors of TMyFileStream.
void WriteReadErrorExtract(const TReadErrorInfo& info, const QString& extractFileName);
