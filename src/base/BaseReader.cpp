// Reading a base file: the version check, the film records block by block
// with the read-error dialog for damaged ones, the settings block and the
// fragmentation warning. Descriptions stay in the file; only their places
// are remembered.
#include "BaseReader.h"

#include "ByteCursor.h"
#include "Config.h"
#include "DiskIndex.h"
#include "Errors.h"
#include "FilmClass.h"
#include "FilmTexts.h"
#include "MyFileStream.h"
#include "MyUtils.h"
#include "ReadAheadFile.h"
#include "Win1251.h"

#include <QFile>
#include <QVarLengthArray>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Smallest stored sizes of the blocks, to check counts against the bytes
// left before anything is allocated.
constexpr qint64 MinDiskBlock = 24;  // tag, number, two empty texts, serial, file count
constexpr qint64 MinFileBlock = 20;  // tag, two stream counts, size, empty name
constexpr qint64 MinVideoBlock = 25; // tag, resolution, bits, duration, rate, empty codec
constexpr qint64 MinAudioBlock = 21; // tag, rate, channels, bit rate, duration, format

bool ReadTag(TStream& s, uint32_t expected) {
    int32_t tag;
    return s.ReadInt32(tag) && uint32_t(tag) == expected;
}

bool ReadTag(TByteCursor& s, uint32_t expected) {
    int32_t tag;
    return s.ReadInt32(tag) && uint32_t(tag) == expected;
}

// A count of blocks read from the file that cannot be right.
bool CountFits(const TByteCursor& s, int64_t count, qint64 minBlock) {
    return count >= 0 && count <= s.Left() / minBlock;
}

// A text of the disk and file blocks. Plain ASCII, nearly all of them, is
// packed straight from the bytes; short ones (codecs, file systems) need no
// allocation at all.
TPackedText ReadPackedStr(TByteCursor& s) {
    const QByteArrayView bytes = s.StrView();
    char high = 0;
    for (const char c : bytes)
        high |= c;
    if ((high & 0x80) == 0)
        return TPackedText(QLatin1StringView(bytes.data(), bytes.size()));
    return TPackedText(Win1251::Decode(bytes.data(), bytes.size()));
}

// Reads one file block after its tag; returns 0 or the tag that failed.
uint32_t ReadVideoFile(TByteCursor& s, TVideoFile& file) {
    const int32_t videos = s.Int32();
    if (!CountFits(s, videos, MinVideoBlock))
        return BaseTag::Video;
    std::unique_ptr<TVideoStream>* nextVideo = &file.FirstVideo;
    for (int32_t i = 0; i < videos; ++i) {
        if (!ReadTag(s, BaseTag::Video))
            return BaseTag::Video;
        auto v = std::make_unique<TVideoStream>();
        v->Resolution = s.Int32();
        v->BitCount = s.Byte();
        v->Duration = s.Int32();
        v->FrameRate = s.Double();
        v->Codec = ReadPackedStr(s);
        *nextVideo = std::move(v);
        nextVideo = &(*nextVideo)->Next;
    }
    const int32_t audios = s.Int32();
    if (!CountFits(s, audios, MinAudioBlock))
        return BaseTag::Audio;
    std::unique_ptr<TAudioStream>* nextAudio = &file.FirstAudio;
    for (int32_t i = 0; i < audios; ++i) {
        if (!ReadTag(s, BaseTag::Audio))
            return BaseTag::Audio;
        auto a = std::make_unique<TAudioStream>();
        a->SampleRate = s.Int32();
        a->Channels = s.Byte();
        a->BitRate = s.Int32();
        a->Duration = s.Int32();
        a->FormatTag = s.Int32();
        *nextAudio = std::move(a);
        nextAudio = &(*nextAudio)->Next;
    }
    file.Size = FileSizeFromStored(uint32_t(s.Int32()));
    file.Name = ReadPackedStr(s);
    return 0;
}

// Reads a string list after its tag as TStrList::LoadFromStream does; false
// when its counts do not fit.
bool ReadList(TByteCursor& s, TStrList& list) {
    list.Clear();
    int32_t count = 0;
    if (!s.ReadInt32(count) || count < 0)
        return false;
    // Every item takes at least its four-byte length.
    if (qint64(count) * 4 > s.Left()) {
        s.MarkEndReached();
        return false;
    }
    // The items are seen in the window and copied once, into the list's
    // block; the items read before a failure are kept.
    // (The array leaves views of plain type unset.)
    QVarLengthArray<QByteArrayView, 16> items(count);
    std::fill(items.begin(), items.end(), QByteArrayView());
    const auto keep = [&](bool whole) {
        list.SetItems(items.data(), count);
        return whole;
    };
    for (int i = 0; i < count; ++i) {
        int32_t n = 0;
        if (!s.ReadInt32(n))
            return keep(false);
        if (n <= 0)
            continue;
        const char* at = s.Take(n);
        if (!at)
            return keep(false);
        items[i] = QByteArrayView(at, n);
    }
    return keep(true);
}

// Reads one film record; returns 0 when it is complete, else the tag that
// was expected where the damage was found.
uint32_t ReadRecord(TByteCursor& s, TFilmType& film, TRecordHeader& header) {
    if (!ReadTag(s, BaseTag::Record))
        return BaseTag::Record;
    header.Prev = s.Int32();
    header.End = s.Int32();
    char fixed[FilmFixedPartSize] = {};
    if (const char* at = s.Take(FilmFixedPartSize))
        std::memcpy(fixed, at, FilmFixedPartSize);
    const int32_t lastDisk = ReadFixedPart(fixed, film);
    if (!CountFits(s, int64_t(lastDisk) + 1, MinDiskBlock))
        return BaseTag::Disk;
    film.Disks.reserve(size_t(lastDisk + 1));
    for (int32_t d = 0; d <= lastDisk; ++d) {
        if (!ReadTag(s, BaseTag::Disk))
            return BaseTag::Disk;
        film.Disks.push_back(std::make_unique<TDiskInfo>());
        TDiskInfo& disk = *film.Disks.back();
        disk.Number = s.Int32();
        disk.VolumeLabel = ReadPackedStr(s);
        disk.FileSystem = ReadPackedStr(s);
        disk.Serial = s.Int32();
        const int32_t lastFile = s.Int32();
        if (!CountFits(s, int64_t(lastFile) + 1, MinFileBlock))
            return BaseTag::File;
        disk.Files.reserve(size_t(lastFile + 1));
        for (int32_t f = 0; f <= lastFile; ++f) {
            if (!ReadTag(s, BaseTag::File))
                return BaseTag::File;
            disk.Files.push_back(std::make_unique<TVideoFile>());
            if (const uint32_t failed = ReadVideoFile(s, *disk.Files.back()))
                return failed;
        }
    }
    if (!ReadTag(s, BaseTag::Translated) || !ReadList(s, film.TranslatedTitles))
        return BaseTag::Translated;
    if (!ReadTag(s, BaseTag::Original) || !ReadList(s, film.OriginalTitles))
        return BaseTag::Original;
    if (!ReadTag(s, BaseTag::Details) || !ReadList(s, film.Details))
        return BaseTag::Details;
    if (!ReadTag(s, BaseTag::Description) || film.DescriptionSize < 0 ||
        film.DescriptionSize > s.Left())
        return BaseTag::Description;
    film.DescriptionOffset = int32_t(s.Position());
    s.Skip(film.DescriptionSize);
    film.RecordEnd = int32_t(s.Position());
    return 0;
}

// Reads the record at the file's position into a new film and moves the
// position past what was read. The record is decoded out of the file's
// window; one that runs past the window is decoded again from a larger one.
uint32_t ReadRecordAt(TReadAheadFile& file, std::unique_ptr<TFilmType>& film, int32_t filmId,
                      TRecordHeader& header, qint64 limit) {
    const qint64 start = file.Position();
    for (qint64 want = 1 << 16;; want *= 2) {
        film = std::make_unique<TFilmType>();
        film->FilmId = filmId;
        film->RecordOffset = int32_t(start);
        const char* window = file.Span(start, want);
        TByteCursor cursor(window, start, std::min(file.Available(), limit - start), limit);
        const uint32_t failed = ReadRecord(cursor, *film, header);
        if (cursor.Short() && want < limit - start)
            continue;
        file.SetPosition(cursor.Position());
        return failed;
    }
}

} // namespace

uint32_t ReadTaggedRecord(TReadAheadFile& file, qint64 limit, std::unique_ptr<TFilmType>& film,
                          int32_t filmId, TRecordHeader& header) {
    return ReadRecordAt(file, film, filmId, header, limit);
}

void MarkDamaged(TFilmType& film) {
    film.DescriptionSize = 0;
    film.DescriptionOffset = 0;
    film.RecordOffset = -1;
    film.RecordEnd = -1;
    film.FixedDirty = 0;
    film.RecordDirty = 1;
}

bool CountFits(TStream& s, int64_t count, qint64 minBlock) {
    return count >= 0 && count <= s.Left() / minBlock;
}

bool ReadList(TStream& s, TStrList& list) {
    try {
        list.LoadFromStream(s);
    } catch (const EListError&) {
        return false;
    }
    return !s.EndReached();
}

namespace {

// The disk-number index of the films read, built in one pass with a hash of
// the numbers (a base may hold 100,000 disks) and sorted once at the end:
// one entry per number, films in file order.
class TDiskIndexBuilder {
public:
    explicit TDiskIndexBuilder(TDiskIndex& index) : m_index(index) {
        for (auto& entry : m_index)
            m_entries.emplace(entry->Number, entry.get());
    }
    void Add(TFilmType& film) {
        for (const auto& disk : film.Disks) {
            if (disk->Number == -1)
                continue;
            TDiskIndexEntry*& entry = m_entries[disk->Number];
            if (!entry)
                entry = NewDiskEntry(disk->Number, &m_index);
            if (entry->Films.empty() || entry->Films.back() != &film)
                entry->Films.push_back(&film);
        }
    }
    void Finish() {
        std::stable_sort(m_index.begin(), m_index.end(),
                         [](const auto& a, const auto& b) { return a->Number < b->Number; });
    }

private:
    TDiskIndex& m_index;
    std::unordered_map<int32_t, TDiskIndexEntry*> m_entries;
};

int32_t HeaderField(TStream& s, qint64 offset) {
    s.SetPosition(offset);
    return s.ReadInt32Or(0);
}

// Versions whose records are those of the current format (converted ones
// have their own).
bool RecordsOfCurrentFormat(int32_t version) {
    switch (version) {
    case 0x304A:
    case 0x305E:
    case 0x305F:
    case 0x306A:
        return false;
    default:
        return version >= 0x304A;
    }
}

// Drops what a converter read, before the base is read again or left empty.
void ForgetFilms(TFilmClass& base) {
    base.Films.clear();
    base.RecycleBin.clear();
    base.DeletedCount = 0;
    base.DiskIndex.clear();
}

} // namespace

QString DamagedPartText(uint32_t tag) {
    switch (tag) {
    case BaseTag::Record:
        return QStringLiteral("контрольный блок фильма.");
    case BaseTag::Disk:
        return QStringLiteral("информацию о дисках.");
    case BaseTag::File:
        return QStringLiteral("информацию о файлах.");
    case BaseTag::Video:
        return QStringLiteral("видео-потоки.");
    case BaseTag::Audio:
        return QStringLiteral("аудио-потоки.");
    case BaseTag::Translated:
        return QStringLiteral("вторые названия фильма.");
    case BaseTag::Original:
        return QStringLiteral("оригинальные названия фильма.");
    case BaseTag::Details:
        return QStringLiteral("детальную информацию о фильме.");
    case BaseTag::Description:
        return QStringLiteral("описание фильма.");
    }
    return {};
}

void TFilmClass::LoadBase(bool ReadSettings) {
    DeletedCount = 0;
    auto file = std::make_unique<TReadAheadFile>(FileName);
    int32_t count = file->ReadInt32Or(0);
    int32_t settings = HeaderField(*file, 4);
    const int32_t version = HeaderField(*file, 8);
    // A file that cannot be a base is refused before anything offers to
    // convert, patch or write it. A settings offset at the end of the file
    // names a base without settings; one past the end, a file cut short,
    // which opens as damaged with the films before the cut.
    const qint64 size = file->Size();
    bool isBase = size >= 12 && count >= -1 && settings >= 0 && (settings == 0 || settings >= 12);
    if (isBase && count != -1 && RecordsOfCurrentFormat(version)) {
        file->SetPosition(12);
        isBase = ReadTag(*file, BaseTag::Record);
    }
    if (!isBase)
        throw ENotABase(QStringLiteral("Файл ") + FileName +
                        QStringLiteral(" не является базой фильмов."));

    if (version < CurrentBaseVersion && version != 0x305D) {
        file.reset();
        // Until the films are read, the file must not be written over.
        ReadState = TReadState::NotConverted;
        if (m_prompts->MessageDlg(QStringLiteral("У вас старая версия базы фильмов (версия ") +
                                      VersionToStr(version) +
                                      QStringLiteral(").\rБаза будет переконвертирована в "
                                                     "новый формат.\rПродолжить ?"),
                                  TMsgDlgType::Warning, mbYesNo) != TModalResult::Yes)
            return;
        if (ConvertOldBase(version))
            return;
        ReadState = TReadState::Whole;
        file = std::make_unique<TReadAheadFile>(FileName);
        count = file->ReadInt32Or(0);
        settings = file->ReadInt32Or(0);
    }
    // Its settings block would be written over with nothing to read it;
    // once read, the first write keeps a copy of the original.
    if (version == 0x305D) {
        if (HasSettings305dReader())
            VersionToKeep = version;
        else
            ReadState = TReadState::Settings305d;
    }
    file->SetPosition(12);

    ShowState(QStringLiteral("Чтение базы"));
    m_host->SetProgressMax(std::max(count, 0));
    m_host->SetProgressPosition(0);
    m_host->SetProgressVisible(true);
    LastFilmId = count;

    // A count of -1 is a base without films. Any other count is taken as
    // unsigned like the file's own loop; a damaged count ends at the end of
    // the file, since every record read consumes bytes.
    bool damaged = false;
    // After "skip": looking for the next whole record. What fails to read on
    // the way belongs to the same damaged stretch and is not asked about.
    bool resyncing = false;
    uint32_t n = 0;
    TRecordHeader header; // the record header read last
    TDiskIndexBuilder diskIndex(DiskIndex);
    // A film kept in the base joins its lists.
    const auto keep = [&](std::unique_ptr<TFilmType> owned) {
        TFilmType& film = *owned;
        film.ListIndex = uint32_t(Films.size());
        Films.push_back(std::move(owned));
        FilmChanges::ForgetIfSaved(film);
        if (film.Status != FilmStatusNormal) {
            ++DeletedCount;
            RecycleBin.push_back(&film);
        } else {
            diskIndex.Add(film);
        }
        m_host->AddLookupText(TLookupList::Genre, film.Details.Get(dlGenre));
        m_host->AddLookupText(TLookupList::Country, film.Details.Get(dlCountry));
        m_host->AddLookupText(TLookupList::Language, film.Details.Get(dlLanguages));
    };
    while (count != -1 && n <= uint32_t(count)) {
        const qint64 start = file->Position();
        // Damage already explains records missing before the settings block.
        if (damaged && !resyncing && settings > 0 && start == settings)
            break;
        std::unique_ptr<TFilmType> owned;
        const uint32_t failed =
            ReadRecordAt(*file, owned, int32_t(Films.size()), header, file->Size());
        if (failed == 0) {
            resyncing = false;
            keep(std::move(owned));
            if (n % 8 == 0)
                m_host->SetProgressPosition(int(n));
            ++n;
            continue;
        }
        if (!resyncing) {
            damaged = true;
            TFilmType& film = *owned;
            Films.push_back(std::move(owned));
            const TReadErrorChoice state =
                ReportReadError(failed, &film, FileName, count, header.Prev, header.End);
            // A record with nothing read is no film; a damaged one keeps
            // what was read.
            owned = std::move(Films.back());
            Films.pop_back();
            if (failed != BaseTag::Record) {
                MarkDamaged(*owned);
                keep(std::move(owned));
            }
            if (state == TReadErrorChoice::Stop)
                break;
            resyncing = true;
        }
        // The next record is the next "_RId" before the settings block.
        const qint64 limit =
            settings > start ? std::min<qint64>(settings, file->Size()) : file->Size();
        const qint64 next = file->FindTag(BaseTag::Record, start + 1, limit);
        if (next < 0) {
            file->SetPosition(limit);
            break;
        }
        file->SetPosition(next);
    }
    SettingsOffset = int32_t(file->Position());
    file.reset();
    // Film ids number the list; a damaged count must not push them past int32.
    LastFilmId = damaged ? int32_t(Films.size()) - 1 : count;
    // Records behind the counted ones: the header does not describe the file.
    if (!damaged && settings != 0 && SettingsOffset != settings) {
        damaged = true;
        m_prompts->MessageDlg(
            QStringLiteral("Заголовок базы ") + FileName +
                QStringLiteral(" не совпадает с записанными в ней фильмами, часть файла не "
                               "прочитана. Файл не будет изменён, пока Вы не запишете базу; "
                               "при записи прежний файл сохранится в резервной копии ") +
                FileName + QStringLiteral(".bak."),
            TMsgDlgType::Warning, mbOK);
    }
    if (damaged) {
        FullRewrite = 1;
        if (ReadState == TReadState::Whole)
            ReadState = TReadState::Damaged;
    }

    ShowState(QStringLiteral("Построение связей"));
    diskIndex.Finish();

    ShowState(QStringLiteral("Чтение настроек"));
    if (ReadSettings)
        LoadSettings();
    else
        SetDefaultSettings(*this);
    m_host->SetProgressVisible(false);

    if (count >= FElemCount) {
        const TFragmentationInfo stats = FragmentationStats(&Films);
        const int64_t percent = stats.TotalSize > 0 ? stats.DeletedSize * 100 / stats.TotalSize : 0;
        if (Fragment <= percent)
            m_prompts->MessageDlg(QStringLiteral("Фрагментация базы составляет - ") +
                                      QString::number(percent) + QStringLiteral("% (") +
                                      QString::number(stats.DeletedSize) +
                                      QStringLiteral(" байт).") +
                                      QStringLiteral("\rДля ускорения загрузки базы "
                                                     "рекомендуется\rпровести переиндексацию "
                                                     "базы."),
                                  TMsgDlgType::Information, mbOK);
    }
    ValidateRemarkOrder(RemarkOrder);
    RememberFileStamp();
    ShowState(QStringLiteral("Работа с базой"));
}

bool TFilmClass::ConvertOldBase(int32_t Version) {
    switch (Version) {
    case 0x304A:
    case 0x305E:
    case 0x305F:
    case 0x306A: {
        TOldBaseConverter* converter = m_host->OldBaseConverter();
        if (!converter || !converter->Handles(Version)) {
            m_prompts->MessageDlg(QStringLiteral("Конвертирование баз версии ") +
                                      VersionToStr(Version) +
                                      QStringLiteral(" пока не поддерживается. Файл базы не "
                                                     "изменён."),
                                  TMsgDlgType::Error, mbOK);
            return true;
        }
        if (!converter->Convert(Version, FileName, *this)) {
            // The user keeps the file as it is; the base stays empty.
            ForgetFilms(*this);
            return true;
        }
        // Nothing is lost: the original stays beside the new file.
        converter->ShowCopy(KeepVersionCopy(Version));
        // The file is written anew from what was converted.
        ReadState = TReadState::Whole;
        RememberFileStamp();
        converter->ShowWriting();
        FullRewrite = 1;
        // The version copy is the backup of this save: no second,
        // identical copy beside it.
        const uint8_t useBackup = UseBackup;
        UseBackup = 0;
        bool saved = false;
        try {
            saved = SaveBase(FileName);
        } catch (...) {
            UseBackup = useBackup;
            throw;
        }
        UseBackup = useBackup;
        converter->ShowWritten();
        if (!saved) {
            // Another open copy kept the file: the films stay in memory and
            // are saved only under another name.
            ReadState = TReadState::NotConverted;
            return true;
        }
        // The new file is read back like any base: sorted disk index,
        // look-up lists, film ids, its settings.
        ForgetFilms(*this);
        static_cast<TBaseSettings&>(*this) = TBaseSettings{};
        return false;
    }
    case 0x305B:
    case 0x305C:
        PatchVersion();
        return false;
    default:
        break;
    }
    if (Version < 0x304A) {
        m_prompts->MessageDlg(QStringLiteral("Неподдерживаемый формат базы (версия ") +
                                  VersionToStr(Version) +
                                  QStringLiteral("). Обратитесь к разработчику!"),
                              TMsgDlgType::Error, mbOK);
        return true;
    }
    return false;
}

void TFilmClass::LoadSettings() {
    TMyFileStream file(FileName, TFileMode::OpenRead);
    const int32_t offset = HeaderField(file, 4);
    if (offset > 0 && offset < file.Size()) {
        file.SetPosition(offset);
        file.ClearEndReached();
        bool bad = false;
        try {
            ReadBaseSettings(*this, file);
            bad = file.EndReached();
        } catch (const Exception&) {
            bad = true;
        }
        if (bad) {
            if (ReadState == TReadState::Whole)
                ReadState = TReadState::Damaged;
            m_prompts->MessageDlg(QStringLiteral("В этой базе записаны неверные настройки "
                                                 "программы. Будут использованы настройки по "
                                                 "умолчанию."),
                                  TMsgDlgType::Confirmation, mbOK);
            SetDefaultSettings(*this);
        }
    } else {
        m_prompts->MessageDlg(
            QStringLiteral("В этой базе не записаны настройки программы. Настройте программу и "
                           "запишите базу. Для работы программы будут использованы настройки "
                           "по умолчанию."),
            TMsgDlgType::Error, mbOK);
        SetDefaultSettings(*this);
    }
    m_host->ShowBaseWindow(this);
}

TReadErrorChoice TFilmClass::ReportReadError(uint32_t Tag, TFilmType* Film, const QString& FileName,
                                             int32_t HeaderCount, int32_t PrevRecord,
                                             int32_t RecordEnd) {
    TReadErrorReport report;
    report.PartText = DamagedPartText(Tag);
    report.Info.Tag = Tag;
    report.Info.Films = &Films;
    report.Info.Film = Film;
    report.Info.RecordEnd = RecordEnd;
    report.Info.PrevRecord = PrevRecord;
    report.Info.RecordOffset = Film ? Film->RecordOffset : -1;
    report.Info.FileName = FileName;
    report.Info.HeaderCount = HeaderCount;
    report.Info.LoadedCount = int32_t(Films.size()) - 1;
    return m_prompts->ReadError(report);
}

void WriteReadErrorExtract(const TReadErrorInfo& info, const QString& extractFileName) {
    TMyFileStream base(info.FileName, TFileMode::OpenRead);
    const qint64 size = base.Size();
    // A region of the base file, cut to the file.
    auto region = [&](qint64 start, qint64 length) {
        if (start < 0 || start >= size || length <= 0)
            return QByteArray();
        length = std::min(length, size - start);
        QByteArray bytes(length, '\0');
        base.SetPosition(start);
        base.Read(bytes.data(), length);
        return bytes;
    };

    QByteArray prev;
    if (info.PrevRecord != -1)
        prev = region(info.PrevRecord, qint64(info.RecordOffset) - info.PrevRecord + 1);
    const QByteArray damaged =
        region(info.RecordOffset, qint64(info.RecordEnd) - info.RecordOffset + 1);
    QByteArray next;
    const QByteArray nextHead = region(info.RecordEnd, 12);
    if (nextHead.size() == 12 && nextHead.startsWith("_RId")) {
        int32_t end;
        std::memcpy(&end, nextHead.constData() + 8, 4);
        end = qFromLittleEndian(end);
        if (end != -1)
            next = region(info.RecordEnd, qint64(end) - info.RecordEnd);
    }

    // The read-error record with its in-memory references as zeros.
    TMemoryStream head;
    head.WriteInt32(int32_t(info.Tag));
    head.WriteInt32(info.HeaderCount);
    head.WriteInt32(info.LoadedCount);
    head.WriteInt32(0);
    head.WriteInt32(0);
    head.WriteInt32(info.RecordEnd);
    head.WriteInt32(info.PrevRecord);
    head.WriteInt32(info.RecordOffset);
    head.WriteInt32(0);
    // The second record: where the copies are in the extract.
    int32_t pos = 72;
    const int32_t prevAt = prev.isEmpty() ? -1 : pos;
    pos += int32_t(prev.size());
    const int32_t damagedAt = pos;
    pos += int32_t(damaged.size());
    const int32_t nextAt = next.isEmpty() ? -1 : pos;
    for (int i = 0; i < 5; ++i)
        head.WriteInt32(0);
    head.WriteInt32(nextAt);
    head.WriteInt32(prevAt);
    head.WriteInt32(damagedAt);
    head.WriteInt32(0);

    TMyFileStream out(extractFileName, TFileMode::Create);
    out.WriteBytes(head.Data());
    out.WriteBytes(prev);
    out.WriteBytes(damaged);
    out.WriteBytes(next);
    out.Flush();
}
