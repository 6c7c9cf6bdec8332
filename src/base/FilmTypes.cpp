/*
 * Converts film records between memory and their stored forms, and builds new and deep-copied
 * films. The fixed part goes through small little-endian Put/Get helpers at fixed offsets, so
 * WriteFixedPart and ReadFixedPart must keep the same offsets; ReadFixedPart hands back the stored
 * disk index and leaves the disk list to its caller. NewFilm builds a blank record. DuplicateFilm
 * and CopyFilmInto both use DeepCopy, which copies disks, files and stream chains and, as its last
 * step, may read the description from the base file. File sizes cross to 32 bits only through
 * StoredFileSize and FileSizeFromStored.
 */
#include "base/FilmTypes.h"

#include "base/Errors.h"
#include "base/MyFileStream.h"
#include "base/Win1251.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <limits>

const QString TFilmType::Reserved;

TVideoStream::~TVideoStream() {
    // The chain is freed link by link: each assignment takes the following link out of the current
    // one before that one is destroyed, so no destructor ever finds a non-empty Next and a long
    // chain costs no recursion.
    auto next = std::move(Next);
    while (next)
        next = std::move(next->Next);
}

TAudioStream::~TAudioStream() {
    auto next = std::move(Next);
    while (next)
        next = std::move(next->Next);
}

// Clamps rather than wraps: -5 gives 0, 1000 gives 1000, and 5 GiB (5368709120) gives 4294967295.
uint32_t StoredFileSize(int64_t size) {
    if (size < 0)
        return 0;
    if (size > int64_t(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return uint32_t(size);
}

int64_t FileSizeFromStored(uint32_t stored) {
    // Widened as unsigned, so a stored 0xFFFFFFFF reads as 4294967295, never as -1.
    return int64_t(stored);
}

namespace {

void PutU8(char* out, int offset, uint8_t value) {
    out[offset] = char(value);
}
void PutI32(char* out, int offset, int32_t value) {
    qToLittleEndian<qint32>(value, out + offset);
}
void PutU16(char* out, int offset, uint16_t value) {
    qToLittleEndian<quint16>(value, out + offset);
}
void PutDouble(char* out, int offset, double value) {
    // The bits are moved with memcpy instead of a pointer cast, and the eight bytes are written
    // little-endian whatever the host order is.
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian<quint64>(bits, out + offset);
}
uint8_t GetU8(const char* in, int offset) {
    return uint8_t(in[offset]);
}
int32_t GetI32(const char* in, int offset) {
    return qFromLittleEndian<qint32>(in + offset);
}
uint16_t GetU16(const char* in, int offset) {
    return qFromLittleEndian<quint16>(in + offset);
}
double GetDouble(const char* in, int offset) {
    const quint64 bits = qFromLittleEndian<quint64>(in + offset);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

// The fields are packed without padding: four flag bytes at 0..3, int32 at 4 and 8, doubles at 12
// and 20, four bytes at 28..31, the year at 32, and so on up to MediaType at 74, which ends at
// byte 78 (FilmFixedPartSize). Out must have room for all 78 bytes.
void WriteFixedPart(const TFilmType& film, char* out) {
    PutU8(out, 0, film.Status);
    PutU8(out, 1, film.IsNew);
    PutU8(out, 2, film.Viewed);
    PutU8(out, 3, film.Marked);
    // Derived from the disk list, so a film with no disks writes -1.
    PutI32(out, 4, film.LastDiskIndex());
    PutI32(out, 8, film.DescriptionSize);
    PutDouble(out, 12, film.Modified);
    PutDouble(out, 20, film.Created);
    PutU8(out, 28, film.Subtitles);
    PutU8(out, 29, film.Rating);
    PutU8(out, 30, film.Quality);
    PutU8(out, 31, film.Translation);
    // Year -1 is stored as 0xFFFF; ReadFixedPart casts it back to int16_t, which gives -1 again.
    PutU16(out, 32, uint16_t(film.Year));
    PutI32(out, 34, film.Box);
    PutI32(out, 38, film.LentTo);
    PutDouble(out, 42, film.LentDate);
    PutI32(out, 50, film.RequestedBy);
    PutDouble(out, 54, film.RequestDate);
    PutI32(out, 62, film.RecordFor);
    PutDouble(out, 66, film.RecordDate);
    PutI32(out, 74, film.MediaType);
}

QByteArray WriteFixedPart(const TFilmType& film) {
    // The buffer is zero-filled and exactly FilmFixedPartSize long, which is the room the pointer
    // overload writes into.
    QByteArray bytes(FilmFixedPartSize, '\0');
    WriteFixedPart(film, bytes.data());
    return bytes;
}

int32_t ReadFixedPart(const char* in, TFilmType& film) {
    film.Status = GetU8(in, 0);
    film.IsNew = GetU8(in, 1);
    film.Viewed = GetU8(in, 2);
    film.Marked = GetU8(in, 3);
    // Returned, not applied: the caller rebuilds Disks from the records that follow.
    const int32_t lastDiskIndex = GetI32(in, 4);
    film.DescriptionSize = GetI32(in, 8);
    film.Modified = GetDouble(in, 12);
    film.Created = GetDouble(in, 20);
    film.Subtitles = GetU8(in, 28);
    film.Rating = GetU8(in, 29);
    film.Quality = GetU8(in, 30);
    film.Translation = GetU8(in, 31);
    film.Year = int16_t(GetU16(in, 32));
    film.Box = GetI32(in, 34);
    film.LentTo = GetI32(in, 38);
    film.LentDate = GetDouble(in, 42);
    film.RequestedBy = GetI32(in, 50);
    film.RequestDate = GetDouble(in, 54);
    film.RecordFor = GetI32(in, 62);
    film.RecordDate = GetDouble(in, 66);
    film.MediaType = GetI32(in, 74);
    return lastDiskIndex;
}

std::unique_ptr<TFilmType> NewFilm() {
    auto film = std::make_unique<TFilmType>();
    film->Status = FilmStatusNormal;
    film->IsNew = 255;
    film->Viewed = 0;
    // Flags hold 0 or 255, so a new film starts as new and marked but not viewed.
    film->Marked = 255;
    film->RecordOffset = -1;
    film->RecordEnd = -1;
    film->RecordDirty = 1;
    film->FixedDirty = 0;
    // A single disk with no number, so LastDiskIndex() is 0 and never -1 for a new film.
    film->Disks.push_back(std::make_unique<TDiskInfo>());
    const TDateTime now = Now();
    film->Modified = now;
    film->Created = now;
    film->DescriptionSize = 0;
    film->LentDate = now;
    film->RequestDate = now;
    film->RecordDate = now;
    film->MediaType = -1;
    // Exactly FilmDetailCount lines, so every TDetailLine index is valid.
    film->Details.SetCount(FilmDetailCount);
    film->DescriptionOffset = 0;
    return film;
}

void DisposeFilm(std::unique_ptr<TFilmType>& film) {
    film.reset();
}

void ClearFilm(TFilmType& film) {
    film.Disks.clear();
    film.OriginalTitles.Clear();
    film.TranslatedTitles.Clear();
    film.Details.Clear();
    film.Description = QByteArray();
}

QByteArray ReadStoredDescription(const QString& fileName, int32_t offset, int32_t size) {
    TMyFileStream stream(fileName, TFileMode::OpenRead);
    // The sum is taken in 64 bits: offset 2,000,000,000 plus size 500,000,000 would overflow int32
    // and could pass the check.
    if (size < 0 || offset < 0 || qint64(offset) + size > stream.Size())
        throw EReadError(
            QStringLiteral("Описание фильма не найдено в файле базы %1").arg(fileName));
    QByteArray block(size, '\0');
    stream.Seek(offset, TSeekOrigin::Beginning);
    // A short read is an error as well; a partial block is never returned.
    if (stream.Read(block.data(), size) != size)
        throw EReadError(QStringLiteral("Ошибка чтения описания фильма из файла %1").arg(fileName));
    return block;
}

namespace {

template <typename Stream> std::unique_ptr<Stream> CopyChain(const Stream* first) {
    std::unique_ptr<Stream> head;
    // Tail always points at the empty Next slot of the last copy, so links are appended in source
    // order without recursion: for A→B, head takes the copy of A, then tail moves to its Next,
    // where the copy of B goes.
    std::unique_ptr<Stream>* tail = &head;
    for (const Stream* s = first; s; s = s->Next.get()) {
        auto copy = std::make_unique<Stream>();
        // Chosen at compile time by the stream type; each branch names only the fields of its own
        // type.
        if constexpr (std::is_same_v<Stream, TVideoStream>) {
            copy->Resolution = s->Resolution;
            copy->BitCount = s->BitCount;
            copy->Duration = s->Duration;
            copy->Codec = s->Codec;
            copy->FrameRate = s->FrameRate;
        } else {
            copy->SampleRate = s->SampleRate;
            copy->Channels = s->Channels;
            copy->BitRate = s->BitRate;
            copy->Duration = s->Duration;
            copy->FormatTag = s->FormatTag;
        }
        *tail = std::move(copy);
        tail = &(*tail)->Next;
    }
    return head;
}

std::unique_ptr<TDiskInfo> CopyDisk(const TDiskInfo& source) {
    // Damaged is left at its default 0, so a copied disk never carries that mark.
    auto disk = std::make_unique<TDiskInfo>();
    disk->Number = source.Number;
    disk->VolumeLabel = source.VolumeLabel;
    disk->Serial = source.Serial;
    disk->FileSystem = source.FileSystem;
    disk->Files.reserve(source.Files.size());
    for (const auto& file : source.Files) {
        auto copy = std::make_unique<TVideoFile>();
        copy->Size = file->Size;
        copy->Name = file->Name;
        copy->FirstVideo = CopyChain(file->FirstVideo.get());
        copy->FirstAudio = CopyChain(file->FirstAudio.get());
        disk->Files.push_back(std::move(copy));
    }
    return disk;
}

// Covers the dates and the fields stored after them; Status, the flags, the disk index and
// DescriptionSize are left to the callers.
void CopyFixedFrom12(const TFilmType& source, TFilmType& film) {
    film.Modified = source.Modified;
    film.Created = source.Created;
    film.Subtitles = source.Subtitles;
    film.Rating = source.Rating;
    film.Quality = source.Quality;
    film.Translation = source.Translation;
    film.Year = source.Year;
    film.Box = source.Box;
    film.LentTo = source.LentTo;
    film.LentDate = source.LentDate;
    film.RequestedBy = source.RequestedBy;
    film.RequestDate = source.RequestDate;
    film.RecordFor = source.RecordFor;
    film.RecordDate = source.RecordDate;
    film.MediaType = source.MediaType;
}

TStrList CopyLines(const TStrList& source, int count) {
    // A negative count gives an empty list instead of a negative vector size.
    std::vector<QByteArrayView> items(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        items[size_t(i)] = source.View(i);
    TStrList lines;
    lines.SetItems(items.data(), count);
    return lines;
}

// Everything of the deep copy except the dirty flags. Whatever is taken from
// Source is taken before Film changes, so a record copied onto itself stays
// whole.
void DeepCopy(const TFilmType& source, TFilmType& film, const QString& baseFileName) {
    std::vector<std::unique_ptr<TDiskInfo>> disks;
    disks.reserve(source.Disks.size());
    for (const auto& disk : source.Disks)
        disks.push_back(CopyDisk(*disk));
    const int32_t descriptionSize = source.DescriptionSize;
    const int32_t descriptionOffset = source.DescriptionOffset;
    // Trimmed to the recorded size: a 120-byte block with DescriptionSize 100 gives 100 bytes.
    // Loaded records whether any block was in memory at all.
    const QByteArray inMemory = source.Description.left(descriptionSize);
    const bool loaded = !source.Description.isEmpty();

    film.Status = FilmStatusNormal;
    film.IsNew = source.IsNew;
    film.Viewed = source.Viewed;
    film.Marked = source.Marked;
    film.Disks = std::move(disks);
    CopyFixedFrom12(source, film);
    film.DescriptionSize = descriptionSize;
    film.OriginalTitles = CopyLines(source.OriginalTitles, source.OriginalTitles.Count());
    film.TranslatedTitles = CopyLines(source.TranslatedTitles, source.TranslatedTitles.Count());
    film.Details = CopyLines(source.Details, FilmDetailCount);
    film.RecordOffset = source.RecordOffset;
    film.RecordEnd = source.RecordEnd;
    // The copy's block has no known place in any base file, so its offset is unknown.
    film.DescriptionOffset = 0;
    film.Description = inMemory;
    // The file is read only when nothing was in memory, a base file is named and the source has a
    // stored offset; in every other case the copy keeps inMemory, which may be empty.
    if (!loaded && !baseFileName.isEmpty() && descriptionOffset != 0) {
        try {
            film.Description =
                ReadStoredDescription(baseFileName, descriptionOffset, descriptionSize);
        } catch (...) {
            // The copy stays consistent: no block, no size to write.
            film.DescriptionSize = 0;
            throw;
        }
    }
}

} // namespace

void DuplicateFilm(const TFilmType& source, std::unique_ptr<TFilmType>& film,
                   const QString& baseFileName) {
    film = std::make_unique<TFilmType>();
    // DeepCopy never touches the dirty flags, so the new record gets them here; RecordDirty 1
    // marks the whole record as needing to be written.
    film->FixedDirty = 0;
    film->RecordDirty = 1;
    DeepCopy(source, *film, baseFileName);
}

void CopyFilmInto(const TFilmType& source, TFilmType& film, const QString& baseFileName) {
    // Film's dirty flags and change-list place stay as they were, because DeepCopy leaves them
    // alone.
    DeepCopy(source, film, baseFileName);
}

void CopyFilmFixedPart(const TFilmType& source, TFilmType& film) {
    // Unlike the deep copy, Status is copied as it is, so a recycled source gives a recycled
    // target.
    film.Status = source.Status;
    film.IsNew = source.IsNew;
    film.Viewed = source.Viewed;
    film.Marked = source.Marked;
    CopyFixedFrom12(source, film);
}

std::unique_ptr<char[]> StrToPCharCopy(const QString& text) {
    const QByteArray bytes = Win1251::Encode(text);
    // make_unique for an array value-initialises it, so the extra last byte is already the
    // terminating zero after the memcpy.
    auto buffer = std::make_unique<char[]>(size_t(bytes.size()) + 1); // zero-filled
    std::memcpy(buffer.get(), bytes.constData(), size_t(bytes.size()));
    return buffer;
}
