#pragma once
// The plain records every part of the program works on: the film record with
// its disks, files and streams, and the small records of a base (friends,
// codec entries, comment colours, column settings, the saved search entry, the
// read-error information), plus the routines that create, copy and free films.
//
// In memory these are C++ types that own what they hold. Only the 78-byte
// fixed part of a film has a byte layout here (WriteFixedPart/ReadFixedPart);
// the rest of the record is stored field by field by the base writer.
#include "base/DateTime.h"
#include "base/FilmChanges.h"
#include "base/PackedText.h"
#include "base/RecordPool.h"
#include "base/StrList.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Program-wide texts.
inline constexpr char KinoBuildDate[] = "13.09.2004";
inline constexpr char UpdatesRegKey[] = "\\Software\\Vasko\\Kinolent\\Updates";

// Colours are the class library's colour values (blue-green-red, system
// colours with the high byte set).
using TColorValue = int32_t;

// One video stream of a file; a singly linked chain through Next.
struct TVideoStream {
    int32_t Resolution = 0; // width << 16 | height
    uint8_t BitCount = 0;   // bits per pixel
    int32_t Duration = 0;   // seconds
    TPackedText Codec;      // the four-character code as text
    double FrameRate = 0;   // frames per second
    std::unique_ptr<TVideoStream> Next;

    KINO_POOLED_RECORD
    TVideoStream() = default;
    TVideoStream(TVideoStream&&) = default;
    TVideoStream& operator=(TVideoStream&&) = default;
    // Frees the rest of the chain without recursion (a damaged file may
    // describe a long one).
    ~TVideoStream();
};

// One audio stream of a file; a singly linked chain through Next.
struct TAudioStream {
    int32_t SampleRate = 0; // samples per second
    uint8_t Channels = 0;
    int32_t BitRate = 0;   // kbit per second
    int32_t Duration = 0;  // seconds
    int32_t FormatTag = 0; // wave format tag
    std::unique_ptr<TAudioStream> Next;

    KINO_POOLED_RECORD
    TAudioStream() = default;
    TAudioStream(TAudioStream&&) = default;
    TAudioStream& operator=(TAudioStream&&) = default;
    ~TAudioStream();
};

// One video file on a disk.
//
// Size is the true size in bytes, 64 bits in memory, so a file of 4 GiB or
// more shows and counts its real size. The base file and the plug-in records
// hold 32 bits: they store StoredFileSize(Size) (clamped to 0..0xFFFFFFFF,
// never wrapped) and read back with FileSizeFromStored (unsigned).
struct TVideoFile {
    std::unique_ptr<TVideoStream> FirstVideo;
    std::unique_ptr<TAudioStream> FirstAudio;
    int64_t Size = 0;
    TPackedText Name;

    KINO_POOLED_RECORD
};

uint32_t StoredFileSize(int64_t size);
int64_t FileSizeFromStored(uint32_t stored);

// One disk of a film. LastFileIndex() is always Files.size() - 1.
// (The fields are ordered for a small record: a base holds many disks.)
struct TDiskInfo {
    int32_t Number = -1; // disk number, -1 when the disk has none
    int32_t Serial = 0;
    TPackedText VolumeLabel;
    TPackedText FileSystem;
    std::vector<std::unique_ptr<TVideoFile>> Files;
    uint8_t Damaged = 0; // not stored, not copied

    KINO_POOLED_RECORD
    int32_t LastFileIndex() const { return int32_t(Files.size()) - 1; }
};

// Values of TFilmType::Status.
enum : uint8_t {
    FilmStatusNormal = 0,
    FilmStatusRecycled = 1,
    FilmStatusSuperseded = 69, // 'E': an older version of an edited film
};

// The film record. Flags hold 0 or 255. LastDiskIndex() is always
// Disks.size() - 1. RecordOffset and RecordEnd are both -1 (never stored) or
// both valid; FixedDirty is set only on a stored record whose RecordDirty is
// 0; a record never stored always has RecordDirty 1. The two dirty marks
// (FixedDirty, RecordDirty) and the film's place on the change list come
// from TFilmChangeMarks.
struct TFilmType : TFilmChangeMarks {
    // The fields are ordered for a small record (a base holds many films);
    // the stored order is WriteFixedPart's.

    // Fixed part, stored in the first 78 bytes of the record.
    int32_t DescriptionSize = 0; // bytes of the compressed description block
    TDateTime Modified = 0;
    TDateTime Created = 0;
    TDateTime LentDate = 0;
    TDateTime RequestDate = 0;
    TDateTime RecordDate = 0;
    int32_t LastDiskIndex() const { return int32_t(Disks.size()) - 1; }

    // Held only in memory.
    std::vector<std::unique_ptr<TDiskInfo>> Disks;
    TStrList OriginalTitles;
    TStrList TranslatedTitles; // line 0 is the title the film is shown under
    TStrList Details;          // 12 lines, see TDetailLine
    QByteArray Description;    // the compressed block; empty = not loaded or none

    // Fixed part.
    int32_t Box = 0;
    int32_t LentTo = 0; // friend id, 0 = in the collection
    int32_t RequestedBy = 0;
    int32_t RecordFor = 0;
    int32_t MediaType = -1; // 0 DVD, 1 CD900, 2 CD800, 3 CD700, 4 CD650, 5 VCD

    // Held only in memory.
    int32_t DescriptionOffset = 0; // of the description bytes in the base file, 0 = unknown
    int32_t RecordOffset = -1;
    int32_t RecordEnd = -1;
    int32_t FilmId = 0;

    // Fixed part.
    int16_t Year = 0; // signed: a stored 0xFFFF is -1
    uint8_t Status = FilmStatusNormal;
    uint8_t IsNew = 0;
    uint8_t Viewed = 0;
    uint8_t Marked = 0;
    uint8_t Subtitles = 0;
    uint8_t Rating = 0; // 0..100
    uint8_t Quality = 0;
    uint8_t Translation = 0;

    // Never set: always empty, kept for the code that reads it.
    static const QString Reserved;

    KINO_POOLED_RECORD
    bool IsStored() const { return RecordOffset != -1; }
};

using TFilmList = std::vector<std::unique_ptr<TFilmType>>;

// Lines of TFilmType::Details.
enum TDetailLine {
    dlGenre = 0,
    dlActors,
    dlCompany,
    dlCountry,
    dlDirector,
    dlComment,
    dlMPAA,
    dlLanguages,
    dlWebAddress,
    dlWriter,
    dlBook,
    dlProducer,
};
inline constexpr int FilmDetailCount = 12;

// The fixed part as stored in the base file: 78 bytes, little-endian, at the
// offsets of the record (0 Status ... 74 MediaType).
inline constexpr int FilmFixedPartSize = 78;
// Writes LastDiskIndex() from the disk list.
void WriteFixedPart(const TFilmType& film, char* out /* FilmFixedPartSize bytes */);
QByteArray WriteFixedPart(const TFilmType& film);
// Sets the stored fixed fields of Film and returns the stored LastDiskIndex
// (how many disks the record holds, minus one); the disk list is untouched.
int32_t ReadFixedPart(const char* in /* FilmFixedPartSize bytes */, TFilmType& film);

// One friend of a base, or the owner card of the base.
struct TOneFriend {
    QString Name;
    TDateTime Birthday = 0;
    uint8_t Sex = 0;
    QString HomeAddress;
    QString HomePhone;
    QString WorkPhone;
    QString MobilePhone;
    QString Fax;
    QString EMail;
    QString WebAddress;
    QString ICQ;
    int32_t Id = 0; // the number film records refer to
};

// One entry of the codec information file.
struct TCodecInfoStruc {
    QString Name;
    QString FormatTag; // the format tag as text
    QString IANAName;
    QString Comment;
    QString WebAddress;
    int32_t Id = 0;            // the four-character code or wave format tag described
    uint8_t Audio = 0;         // non-zero = audio codec
    int32_t PictureIndex = -1; // into the base's codec pictures, -1 none
};

// The filter expression of the search entry of a base's filter box.
struct TSearchSave {
    QString Text;
};

// Font and colours of one element of the comment and details panes.
struct TCommColor {
    QString F_Name;
    TColorValue F_Color = 0;
    TColorValue B_Color = 0;
    uint8_t F_Style = 0; // bit 0 bold, bit 1 italic
    int32_t F_Size = 0;
    int32_t F_Height = 0; // row height
};
using TCommColors = std::array<TCommColor, 7>;

// The settings of one column of the film tree. The Sel colours and fonts are
// for marked films, the NoSel ones for the others.
struct TViewPole {
    QString BefText;
    QString AftText;
    int32_t PixelLen = 0;
    uint16_t CharLen = 0; // fixed text length in characters, 0 = free
    uint8_t Visible = 0;
    TColorValue SelFore = 0;
    TColorValue SelBack = 0;
    TColorValue NoSelFore = 0;
    TColorValue NoSelBack = 0;
    QString SelFName;
    int32_t SelFSize = 0;
    uint8_t SelFStyle = 0;
    QString NoSelFName;
    int32_t NoSelFSize = 0;
    uint8_t NoSelFStyle = 0;
    TColorValue SelCursor = 0;
    TColorValue NoSelCursor = 0;
    uint8_t ID = 0; // the column kind 0..12
    bool operator==(const TViewPole&) const = default;
};
using TViewModes = std::array<TViewPole, 13>;

// What the base reader knows about a damaged record.
struct TReadErrorInfo {
    uint32_t Tag = 0;                 // the block tag that was expected
    int32_t HeaderCount = 0;          // film count minus one from the file header
    int32_t LoadedCount = 0;          // films in the list minus one, the damaged one included
    const TFilmList* Films = nullptr; // the base's film list, not owned
    const TFilmType* Film = nullptr;  // the damaged record, not owned
    int32_t RecordEnd = 0;
    int32_t PrevRecord = 0;
    int32_t RecordOffset = 0;
    QString FileName; // the base file
};

// Record routines.

// A blank film: one disk without number and no files, 12 empty detail lines,
// no description, never stored (offsets -1, RecordDirty 1), dates now. FilmId
// is left to the caller.
std::unique_ptr<TFilmType> NewFilm();
// Frees the record and everything it owns.
void DisposeFilm(std::unique_ptr<TFilmType>& film);
// The Size bytes of a stored description at Offset of the base file,
// checked against the file's size before anything is allocated. Raises
// EStreamError (file errors, or a block outside the file).
QByteArray ReadStoredDescription(const QString& fileName, int32_t offset, int32_t size);

// Frees everything the record owns (disks, title and detail lists,
// description) and keeps the record and its other fields.
void ClearFilm(TFilmType& film);

// The deep copies. BaseFileName is the file of the base that holds Source
// ("" when that base has none): a description not in memory is read from it
// at Source.DescriptionOffset. The copy's Status is always 0; Damaged, FilmId
// and Reserved are not copied; DescriptionOffset becomes 0.
//
// When reading the description fails, the copy is complete but has no
// description (DescriptionSize 0), and the error (EStreamError) is raised.
//
// DuplicateFilm sets Film to the new copy (FixedDirty 0, RecordDirty 1)
// before the description is read.
void DuplicateFilm(const TFilmType& source, std::unique_ptr<TFilmType>& film,
                   const QString& baseFileName);
// Replaces everything Film holds by a copy of Source; its dirty flags stay.
void CopyFilmInto(const TFilmType& source, TFilmType& film, const QString& baseFileName);
// Copies the fixed fields except DescriptionSize: status, flags, dates,
// subtitles, rating, quality, translation, year, box, the friend fields and
// media type. The disk count is not a field here and never changes.
void CopyFilmFixedPart(const TFilmType& source, TFilmType& film);

// A new zero-filled buffer of the encoded length + 1 holding the text in
// Windows-1251 and a terminating zero (for records handed to plug-ins).
std::unique_ptr<char[]> StrToPCharCopy(const QString& text);
