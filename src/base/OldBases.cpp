// The readers of older base versions. 3.04a, 3.05e and 3.05f store their
// records without tags, so every count and length is checked here against
// the bytes left before the settings block; 3.06a has the tagged records of
// the current format with descriptions in RTF.
#include "OldBases.h"

#include "BaseReader.h"
#include "Config.h"
#include "Errors.h"
#include "MyUtils.h"
#include "OldDescriptions.h"
#include "ReadAheadFile.h"

#include <QFileInfo>
#include <algorithm>

namespace {

constexpr int32_t Version304a = 0x304A;
constexpr int32_t Version305e = 0x305E;
constexpr int32_t Version305f = 0x305F;
constexpr int32_t Version306a = 0x306A;

// A view of the stream that ends at Limit: the film records end where the
// settings block begins. Reads past it read nothing and mark the view.
class TLimitedStream : public TStream {
public:
    TLimitedStream(TStream& inner, qint64 limit) : m_inner(inner), m_limit(limit) {}
    qint64 Read(void* buffer, qint64 count) override {
        if (count <= 0)
            return 0;
        if (m_inner.Position() + count > m_limit) {
            MarkEndReached();
            return 0;
        }
        const qint64 n = m_inner.Read(buffer, count);
        if (n < count)
            MarkEndReached();
        return n;
    }
    qint64 Write(const void*, qint64) override { return 0; }
    qint64 Seek(qint64 offset, TSeekOrigin origin) override {
        const qint64 base = origin == TSeekOrigin::Beginning ? 0
                            : origin == TSeekOrigin::Current ? m_inner.Position()
                                                             : m_limit;
        return m_inner.Seek(std::clamp<qint64>(base + offset, 0, m_limit), TSeekOrigin::Beginning);
    }
    qint64 Size() const override { return m_limit; }
    void SetSize(qint64) override { throw EWriteError(QStringLiteral("Stream write error")); }

private:
    TStream& m_inner;
    qint64 m_limit;
};

// The stored forms of the untagged versions.
struct TOldLayout {
    int32_t Version;
    bool DiskNames;   // volume label, file system and serial per disk (3.05f)
    bool FrameRate;   // video streams store their frame rate (3.05f)
    bool WideBitRate; // audio bit rate as int32, else one byte
    qint64 MinDisk;   // smallest stored disk, file, video and audio stream
    qint64 MinFile;
    qint64 MinVideo;
    qint64 MinAudio;
};
constexpr TOldLayout Layout304a{Version304a, false, false, false, 8, 16, 13, 14};
constexpr TOldLayout Layout305e{Version305e, false, false, false, 8, 16, 13, 14};
constexpr TOldLayout Layout305f{Version305f, true, true, true, 20, 16, 21, 17};

// The bytes of the 3.04a record before its disks: bytes 1..33 of the fixed
// part of the current format, IsNew through Year.
constexpr int Fixed304aSize = 33;
// 3.05e stores the fixed part without its last field, MediaType.
constexpr int Fixed305eSize = 74;

// Streams are put at the head of their chains, as these versions' readers did.
bool ReadOldVideoFile(TStream& s, TVideoFile& file, const TOldLayout& layout) {
    int32_t videos = -1;
    s.ReadInt32(videos);
    if (!CountFits(s, videos, layout.MinVideo))
        return false;
    for (int32_t i = 0; i < videos; ++i) {
        auto v = std::make_unique<TVideoStream>();
        s.ReadInt32(v->Resolution);
        s.ReadByte(v->BitCount);
        s.ReadInt32(v->Duration);
        if (layout.FrameRate)
            s.ReadDouble(v->FrameRate);
        v->Codec = ReadStr(s);
        v->Next = std::move(file.FirstVideo);
        file.FirstVideo = std::move(v);
    }
    int32_t audios = -1;
    s.ReadInt32(audios);
    if (!CountFits(s, audios, layout.MinAudio))
        return false;
    for (int32_t i = 0; i < audios; ++i) {
        auto a = std::make_unique<TAudioStream>();
        s.ReadInt32(a->SampleRate);
        s.ReadByte(a->Channels);
        if (layout.WideBitRate) {
            s.ReadInt32(a->BitRate);
        } else {
            uint8_t rate = 0;
            s.ReadByte(rate);
            a->BitRate = rate;
        }
        s.ReadInt32(a->Duration);
        s.ReadInt32(a->FormatTag);
        a->Next = std::move(file.FirstAudio);
        file.FirstAudio = std::move(a);
    }
    int32_t size = 0;
    s.ReadInt32(size);
    file.Size = FileSizeFromStored(uint32_t(size));
    file.Name = ReadStr(s);
    return !s.EndReached();
}

bool ReadOldDisks(TStream& s, TFilmType& film, int32_t lastDisk, const TOldLayout& layout) {
    if (!CountFits(s, int64_t(lastDisk) + 1, layout.MinDisk))
        return false;
    for (int32_t d = 0; d <= lastDisk; ++d) {
        film.Disks.push_back(std::make_unique<TDiskInfo>());
        TDiskInfo& disk = *film.Disks.back();
        s.ReadInt32(disk.Number);
        if (layout.DiskNames) {
            disk.VolumeLabel = ReadStr(s);
            disk.FileSystem = ReadStr(s);
            s.ReadInt32(disk.Serial);
        }
        int32_t lastFile = -2;
        s.ReadInt32(lastFile);
        if (!CountFits(s, int64_t(lastFile) + 1, layout.MinFile))
            return false;
        for (int32_t f = 0; f <= lastFile; ++f) {
            disk.Files.push_back(std::make_unique<TVideoFile>());
            if (!ReadOldVideoFile(s, *disk.Files.back(), layout))
                return false;
        }
    }
    return !s.EndReached();
}

// A film has at least its 12 detail lines; lines beyond them stay.
void CompleteDetails(TFilmType& film) {
    if (film.Details.GetCount() < FilmDetailCount)
        film.Details.SetCount(FilmDetailCount);
}

// Reads one untagged record; false when it does not fit the bytes left.
bool ReadOldRecord(TStream& s, TFilmType& film, const TOldLayout& layout) {
    char fixed[FilmFixedPartSize] = {};
    int32_t lastDisk = 0;
    if (layout.Version == Version304a) {
        s.Read(fixed + 1, Fixed304aSize);
        lastDisk = ReadFixedPart(fixed, film);
        // Fields 3.04a does not have: in the collection since now.
        const TDateTime now = Now();
        film.LentDate = film.RequestDate = film.RecordDate = now;
        film.MediaType = -1;
    } else if (layout.Version == Version305e) {
        s.Read(fixed, Fixed305eSize);
        lastDisk = ReadFixedPart(fixed, film);
        film.MediaType = -1;
    } else {
        s.Read(fixed, FilmFixedPartSize);
        lastDisk = ReadFixedPart(fixed, film);
    }
    if (s.EndReached() || !ReadOldDisks(s, film, lastDisk, layout))
        return false;
    if (!ReadList(s, film.TranslatedTitles) || !ReadList(s, film.OriginalTitles))
        return false;
    if (layout.Version == Version304a) {
        film.Details.SetCount(FilmDetailCount);
        for (int i = 0; i < 5; ++i)
            film.Details.PutBytes(i, ReadStrBytes(s));
        s.ReadInt32(film.Box);
    } else if (!ReadList(s, film.Details)) {
        return false;
    }
    CompleteDetails(film);
    if (s.EndReached() || film.DescriptionSize < 0 || film.DescriptionSize > s.Left())
        return false;
    // The description bytes stay in the file; the rewrite copies them.
    film.Description = QByteArray();
    film.DescriptionOffset = int32_t(s.Position());
    s.Seek(film.DescriptionSize, TSeekOrigin::Current);
    film.RecordEnd = int32_t(s.Position());
    return true;
}

// The header of the converted versions: the film count (not minus one),
// the settings offset, the version.
struct TOldHeader {
    int32_t Count = 0;
    int32_t Settings = 0;
    int32_t Version = 0;
    // Where the film records end.
    qint64 Limit = 0;
    // Whether that end is known (named by the header, or a 3.04a file's
    // end): the records behind the counted ones up to it are films too.
    bool EndNamed = false;
};

TOldHeader ReadOldHeader(TStream& file) {
    TOldHeader h;
    file.SetPosition(0);
    h.Count = file.ReadInt32Or(0);
    h.Settings = file.ReadInt32Or(0);
    h.Version = file.ReadInt32Or(0);
    const qint64 size = file.Size();
    // A 3.04a file has no settings block: records run to its end, whatever
    // the header's field holds.
    if (h.Version == Version304a) {
        h.EndNamed = true;
        h.Limit = size;
        return h;
    }
    h.EndNamed = h.Settings >= 12 && h.Settings <= size;
    h.Limit = h.EndNamed ? h.Settings : size;
    return h;
}

void StartWindow(TConvertProgress& progress, const TOldHeader& h, const QString& fileName) {
    progress.Show();
    progress.SetBases(h.Version, CurrentBaseVersion, fileName, fileName);
    progress.SetRange(0, std::max(h.Count - 1, 0));
    progress.SetStatus(QStringLiteral("Чтение данных"));
}

void AddToBase(TFilmList& films, TFilmClass& base, std::unique_ptr<TFilmType> film) {
    if (film->Status != FilmStatusNormal) {
        ++base.DeletedCount;
        base.RecycleBin.push_back(film.get());
    }
    films.push_back(std::move(film));
}

// A record that does not fit: convert what was read, or leave the file.
bool ConvertWhatWasRead(TFilmClass& base, int32_t index, qint64 offset) {
    return base.Prompts().MessageDlg(
               QStringLiteral("Файл базы повреждён: фильм ") + QString::number(index + 1) +
                   QStringLiteral(" (смещение ") + QString::number(offset) +
                   QStringLiteral(") не читается.\rКонвертировать прочитанные фильмы?"),
               TMsgDlgType::Warning, mbYesNo) == TModalResult::Yes;
}

// Whether the film at Index, at Offset, is still to be read: every counted
// one, and with the end of the records named, any behind them before it.
bool MoreRecords(const TOldHeader& h, int32_t index, qint64 offset) {
    return h.Count >= 0 && (index < h.Count || (h.EndNamed && offset < h.Limit));
}

// Films found behind the counted ones are converted too; the header's count
// was wrong, which the user should know.
void ReportUncounted(TFilmClass& base, const TOldHeader& h, const QString& fileName,
                     int32_t films) {
    if (films <= h.Count)
        return;
    base.Prompts().MessageDlg(
        QStringLiteral("Заголовок базы ") + fileName +
            QStringLiteral(" не совпадает с записанными в ней фильмами: в заголовке ") +
            QString::number(h.Count) + QStringLiteral(", в файле ") + QString::number(films) +
            QStringLiteral(". Будут сконвертированы все фильмы файла."),
        TMsgDlgType::Warning, mbOK);
}

bool ReadUntagged(const TOldLayout& layout, const QString& fileName, TFilmList& films,
                  TFilmClass& base, TConvertProgress& progress) {
    TReadAheadFile file(fileName);
    const TOldHeader h = ReadOldHeader(file);
    StartWindow(progress, h, fileName);
    progress.ResetTotal();
    base.DeletedCount = 0;
    TLimitedStream s(file, h.Limit);
    s.SetPosition(12);
    if (h.Count < 0 && !ConvertWhatWasRead(base, 0, 12))
        return false;
    int32_t i = 0;
    bool damaged = false;
    for (; MoreRecords(h, i, s.Position()); ++i) {
        const qint64 start = s.Position();
        auto film = std::make_unique<TFilmType>();
        film->FilmId = i;
        film->RecordOffset = int32_t(start);
        s.ClearEndReached();
        if (!ReadOldRecord(s, *film, layout)) {
            if (!ConvertWhatWasRead(base, i, start))
                return false;
            damaged = true;
            break;
        }
        AddToBase(films, base, std::move(film));
        progress.SetPosition(i + 1);
    }
    if (!damaged)
        ReportUncounted(base, h, fileName, i);
    base.SettingsOffset = int32_t(s.Position());
    if (layout.Version == Version304a)
        SetDefaultSettings(base);
    else
        base.LoadSettings();
    return true;
}

} // namespace

bool ReadBase304a(const QString& FileName, TFilmList& Films, TFilmClass& Base,
                  TConvertProgress& Progress) {
    return ReadUntagged(Layout304a, FileName, Films, Base, Progress);
}

bool ReadBase305e(const QString& FileName, TFilmList& Films, TFilmClass& Base,
                  TConvertProgress& Progress) {
    return ReadUntagged(Layout305e, FileName, Films, Base, Progress);
}

bool ReadBase305f(const QString& FileName, TFilmList& Films, TFilmClass& Base,
                  TConvertProgress& Progress) {
    return ReadUntagged(Layout305f, FileName, Films, Base, Progress);
}

bool ReadBase306a(const QString& FileName, TFilmList& Films, TFilmClass& Base,
                  TConvertProgress& Progress) {
    TReadAheadFile file(FileName);
    const TOldHeader h = ReadOldHeader(file);
    StartWindow(Progress, h, FileName);
    Base.DeletedCount = 0;
    Progress.SetTotal(std::max(h.Count, 0));
    file.SetPosition(12);
    if (h.Count < 0 && !ConvertWhatWasRead(Base, 0, 12))
        return false;
    TOldDescriptions descriptions(FileName);
    // After "skip": looking for the next whole record; what fails on the way
    // belongs to the same damaged stretch and is not asked about again.
    bool resyncing = false;
    bool damaged = false;
    TRecordHeader header;
    int32_t n = 0;
    while (MoreRecords(h, n, file.Position())) {
        const qint64 start = file.Position();
        // Damage already explains records missing before the settings block.
        if (damaged && !resyncing && start >= h.Limit)
            break;
        Progress.SetStatus(QStringLiteral("Конвертация записи ") + QString::number(n) +
                           QStringLiteral(" из ") + QString::number(h.Count));
        std::unique_ptr<TFilmType> film;
        const uint32_t failed =
            ReadTaggedRecord(file, h.Limit, film, int32_t(Films.size()), header);
        if (failed == 0) {
            resyncing = false;
            descriptions.Convert(*film);
            AddToBase(Films, Base, std::move(film));
            ++n;
            Progress.SetPosition(n);
            Progress.SetTotalPosition(n);
            Progress.ProcessEvents();
            continue;
        }
        if (!resyncing) {
            damaged = true;
            TFilmType& record = *film;
            Films.push_back(std::move(film));
            const TReadErrorChoice state = Base.ReportReadError(
                failed, &record, FileName, h.Count - 1, header.Prev, header.End);
            film = std::move(Films.back());
            Films.pop_back();
            if (failed != BaseTag::Record) {
                MarkDamaged(*film);
                AddToBase(Films, Base, std::move(film));
            }
            // As for the untagged versions: the user converts what was
            // read or leaves the file as it is.
            if (state == TReadErrorChoice::Stop) {
                if (!ConvertWhatWasRead(Base, n, start))
                    return false;
                break;
            }
            resyncing = true;
        }
        const qint64 next = file.FindTag(BaseTag::Record, start + 1, h.Limit);
        if (next < 0) {
            file.SetPosition(h.Limit);
            break;
        }
        file.SetPosition(next);
    }
    if (!damaged)
        ReportUncounted(Base, h, FileName, n);
    Base.SettingsOffset = int32_t(file.Position());
    for (const auto& film : Films)
        CompleteDetails(*film);
    Base.LoadSettings();
    descriptions.Report(Base);
    return true;
}

// ---- The converter

TOldBaseReader::TOldBaseReader(TConvertProgress* Progress) : m_progress(Progress) {}

bool TOldBaseReader::Handles(int32_t version) const {
    return version == Version304a || version == Version305e || version == Version305f ||
           version == Version306a;
}

bool TOldBaseReader::Convert(int32_t version, const QString& fileName, TFilmClass& base) {
    m_copyName.clear();
    const auto read = version == Version304a   ? ReadBase304a
                      : version == Version305e ? ReadBase305e
                      : version == Version305f ? ReadBase305f
                                               : ReadBase306a;
    bool converted = false;
    try {
        converted = read(fileName, base.Films, base, Progress());
    } catch (...) {
        Progress().Hide();
        throw;
    }
    if (!converted)
        Progress().Hide();
    return converted;
}

void TOldBaseReader::ShowCopy(const QString& copyName) {
    m_copyName = copyName;
}

void TOldBaseReader::ShowWriting() {
    Progress().SetStatus(QStringLiteral("Запись данных"));
    Progress().SetTotal(2);
    Progress().SetTotalPosition(1);
    Progress().ProcessEvents();
}

void TOldBaseReader::ShowWritten() {
    Progress().SetTotalPosition(2);
    if (!m_copyName.isEmpty())
        Progress().SetStatus(QStringLiteral("Исходная база сохранена в ") + m_copyName);
    Progress().ProcessEvents();
    Progress().Pause(1000);
    Progress().Hide();
}
