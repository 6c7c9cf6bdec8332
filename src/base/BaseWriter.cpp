// Writing a base file: patching fixed parts in place, appending new records,
// rewriting the whole file, the settings block and the backup copy.
#include "Config.h"
#include "Errors.h"
#include "FileLayer.h"
#include "FilmClass.h"
#include "MyFileStream.h"
#include "MyUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QString StateWorking = QStringLiteral("Работа с базой");

QString CopyKeptText(const QString& copyName) {
    return QStringLiteral("Исходная база сохранена в ") + copyName;
}

void WriteTag(TStream& s, uint32_t tag) {
    s.WriteInt32(int32_t(tag));
}

void WriteVideoFile(TStream& s, const TVideoFile& file) {
    WriteTag(s, BaseTag::File);
    int32_t videos = 0;
    for (auto* v = file.FirstVideo.get(); v; v = v->Next.get())
        ++videos;
    s.WriteInt32(videos);
    for (auto* v = file.FirstVideo.get(); v; v = v->Next.get()) {
        WriteTag(s, BaseTag::Video);
        s.WriteInt32(v->Resolution);
        s.WriteByte(v->BitCount);
        s.WriteInt32(v->Duration);
        // The frame rate comes before the codec text in the file.
        s.WriteDouble(v->FrameRate);
        WriteStr(s, v->Codec);
    }
    int32_t audios = 0;
    for (auto* a = file.FirstAudio.get(); a; a = a->Next.get())
        ++audios;
    s.WriteInt32(audios);
    for (auto* a = file.FirstAudio.get(); a; a = a->Next.get()) {
        WriteTag(s, BaseTag::Audio);
        s.WriteInt32(a->SampleRate);
        s.WriteByte(a->Channels);
        s.WriteInt32(a->BitRate);
        s.WriteInt32(a->Duration);
        s.WriteInt32(a->FormatTag);
    }
    s.WriteInt32(int32_t(StoredFileSize(file.Size)));
    WriteStr(s, file.Name);
}

// The record up to and including its lists; the description of
// DescriptionSize bytes goes after.
void WriteRecordBody(TStream& s, const TFilmType& film, int32_t prev, int32_t end,
                     int32_t descriptionSize) {
    WriteTag(s, BaseTag::Record);
    s.WriteInt32(prev);
    s.WriteInt32(end);
    QByteArray fixed = WriteFixedPart(film);
    qToLittleEndian(descriptionSize, fixed.data() + 8);
    s.WriteBytes(fixed);
    for (const auto& disk : film.Disks) {
        WriteTag(s, BaseTag::Disk);
        s.WriteInt32(disk->Number);
        WriteStr(s, disk->VolumeLabel);
        WriteStr(s, disk->FileSystem);
        s.WriteInt32(disk->Serial);
        s.WriteInt32(disk->LastFileIndex());
        for (const auto& file : disk->Files)
            WriteVideoFile(s, *file);
    }
    WriteTag(s, BaseTag::Translated);
    film.TranslatedTitles.SaveToStream(s);
    WriteTag(s, BaseTag::Original);
    film.OriginalTitles.SaveToStream(s);
    WriteTag(s, BaseTag::Details);
    film.Details.SaveToStream(s);
}

// A block that will stand at Origin of a file, collected in memory so that
// it reaches the file in one write; positions are those of the file. Its
// room grows by doubling in place where the allocator can (realloc), not on
// every write, as a block of many small writes (the settings) needs.
class TBlockAt : public TStream {
public:
    explicit TBlockAt(qint64 origin) : m_origin(origin) {}
    qint64 Read(void* buffer, qint64 count) override {
        const qint64 n = std::clamp<qint64>(m_size - m_pos, 0, count);
        if (n > 0)
            std::memcpy(buffer, m_room.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 Write(const void* buffer, qint64 count) override {
        if (count <= 0)
            return 0;
        Extend(m_pos);
        Room(m_pos + count);
        std::memcpy(m_room.data() + m_pos, buffer, size_t(count));
        m_pos += count;
        m_size = std::max(m_size, m_pos);
        return count;
    }
    qint64 Seek(qint64 offset, TSeekOrigin origin) override {
        const qint64 base = origin == TSeekOrigin::Beginning ? 0
                            : origin == TSeekOrigin::Current ? m_origin + m_pos
                                                             : Size();
        m_pos = std::max<qint64>(0, base + offset - m_origin);
        return m_origin + m_pos;
    }
    qint64 Size() const override { return m_origin + m_size; }
    void SetSize(qint64 size) override {
        const qint64 n = std::max<qint64>(0, size - m_origin);
        Extend(n);
        m_size = n;
    }
    // Puts the block in its place in Out.
    void WriteTo(TStream& out) const {
        out.SetPosition(m_origin);
        out.WriteBuffer(m_room.constData(), m_size);
    }

private:
    void Room(qint64 end) {
        if (end > m_room.size())
            m_room.resize(std::max(end, 2 * m_room.size()));
    }
    // The block reaches End at least, zeros after its old end.
    void Extend(qint64 end) {
        if (end <= m_size)
            return;
        Room(end);
        std::memset(m_room.data() + m_size, 0, size_t(end - m_size));
        m_size = end;
    }

    qint64 m_origin;
    QByteArray m_room; // the block is its first m_size bytes
    qint64 m_size = 0;
    qint64 m_pos = 0;
};

// What a whole-file save writes, collected in memory and handed to the file
// in blocks of about BlockSize: one write call per block instead of several
// per record. Positions are those of the file; seeking back into the block
// patches it there. Nothing reaches the file but through Push, so a save that
// fails part way writes no more than it had pushed.
class TBlockWriter : public TStream {
public:
    static constexpr size_t BlockSize = 1 << 20;

    explicit TBlockWriter(TLayerFile& file) : m_file(file), m_origin(file.Position()) {
        Reserve(BlockSize + BlockSize / 4);
    }
    qint64 Read(void*, qint64) override { return 0; }
    qint64 Write(const void* buffer, qint64 count) override {
        if (count <= 0)
            return 0;
        const size_t end = m_pos + size_t(count);
        if (end > m_capacity)
            Reserve(std::max(end, 2 * m_capacity));
        std::memcpy(m_block.get() + m_pos, buffer, size_t(count));
        m_size = std::max(m_size, end);
        m_pos = end;
        return count;
    }
    qint64 Seek(qint64 offset, TSeekOrigin origin) override {
        const qint64 base = origin == TSeekOrigin::Beginning ? 0
                            : origin == TSeekOrigin::Current ? m_origin + qint64(m_pos)
                                                             : Size();
        const qint64 target = std::max<qint64>(0, base + offset);
        if (target < m_origin || target > m_origin + qint64(m_size)) {
            Push();
            m_origin = m_file.Seek(target, TSeekOrigin::Beginning);
        } else {
            m_pos = size_t(target - m_origin);
        }
        return m_origin + qint64(m_pos);
    }
    qint64 Size() const override { return std::max(m_file.Size(), m_origin + qint64(m_size)); }
    void SetSize(qint64 size) override {
        Push();
        m_file.SetSize(size);
    }
    bool Full() const { return m_size >= BlockSize; }
    // Writes the block to the file; the position stays where it was.
    void Push() {
        if (m_size == 0)
            return;
        m_file.SetPosition(m_origin);
        m_file.WriteBuffer(m_block.get(), qint64(m_size));
        if (m_pos != m_size)
            m_file.SetPosition(m_origin + qint64(m_pos));
        m_origin += qint64(m_pos);
        m_size = 0;
        m_pos = 0;
    }

private:
    void Reserve(size_t capacity) {
        auto block = std::make_unique_for_overwrite<char[]>(capacity);
        if (m_size > 0)
            std::memcpy(block.get(), m_block.get(), m_size);
        m_block = std::move(block);
        m_capacity = capacity;
    }

    TLayerFile& m_file;
    qint64 m_origin;
    std::unique_ptr<char[]> m_block;
    size_t m_capacity = 0;
    size_t m_size = 0;
    size_t m_pos = 0;
};

// Reads byte ranges of a file through a window of WindowSize, so that ranges
// asked for in ascending order cost one read call per window rather than a
// seek and a read each.
class TReadAhead {
public:
    static constexpr qint64 WindowSize = 1 << 20;

    // A window of 0 reads each range on its own.
    TReadAhead(TStream& file, qint64 window)
        : m_file(file), m_size(file.Size()), m_windowSize(window) {}
    // The Count bytes at Offset, valid until the next call; raises
    // EReadError when they pass the end of the file.
    const char* Bytes(qint64 offset, qint64 count) {
        if (offset < 0 || count < 0 || offset + count > m_size)
            throw EReadError(QStringLiteral("Stream read error"));
        if (offset >= m_start && offset + count <= m_start + qint64(m_window.size()))
            return m_window.data() + (offset - m_start);
        const qint64 n = std::max(count, std::min(m_windowSize, m_size - offset));
        m_window.resize(size_t(n));
        m_start = offset;
        m_file.SetPosition(offset);
        m_file.ReadBuffer(m_window.data(), n);
        return m_window.data();
    }

private:
    TStream& m_file;
    qint64 m_size;
    qint64 m_windowSize;
    qint64 m_start = 0;
    std::vector<char> m_window;
};

// Writes the settings block of the base at Position of Out.
void WriteSettingsBlock(TFilmClass& base, TStream& out, int32_t position) {
    TBlockAt block(position);
    WriteBaseSettings(base, block);
    block.WriteTo(out);
}

// Where a film stands after the save; applied only when the save completed,
// so a failed save leaves every film as it was.
struct TNewPlace {
    int32_t RecordOffset = -1;
    int32_t RecordEnd = -1;
    int32_t DescriptionOffset = 0;
    int32_t DescriptionSize = -1; // -1: as it was
    bool DropDescription = false;
};

// The progress bar of a save, hidden again however the save ends.
class TProgressScope {
public:
    explicit TProgressScope(THost& host) : m_host(host) {
        m_host.SetProgressMax(0);
        m_host.SetProgressPosition(0);
        m_host.SetProgressVisible(true);
    }
    ~TProgressScope() { m_host.SetProgressVisible(false); }

private:
    THost& m_host;
};

class TBaseWriter {
public:
    TBaseWriter(TFilmClass& base, const QString& fileName)
        : m_base(base), m_host(base.Host()), m_fileName(fileName) {}

    void WriteFull();
    void WriteInPlace();
    void Commit();
    // True when every stored record to be rewritten in place keeps its
    // length, so nothing behind it is overwritten. Notes the films a save in
    // place changes, from the change list; WriteInPlace goes only through them.
    bool InPlaceLengthsHold();

private:
    struct TDescription {
        const char* Data = nullptr;
        qint64 Size = 0;
    };
    // The description bytes of a record written anew, valid until the next
    // read of Source; empty when it has none.
    static TDescription DescriptionOf(const TFilmType& film, TReadAhead* source);
    // Writes the whole record of Film at the position of Out (which must
    // allow seeking back into the record) and notes its new place.
    static void WriteRecord(TStream& out, TFilmType& film, int32_t prev, TReadAhead* source,
                            TNewPlace& place);
    QByteArray Header(int32_t settingsOffset) const;
    void WriteHeader(TStream& out, int32_t settingsOffset);
    // Places in the film list of this base's films on the change list, in
    // list order.
    std::vector<size_t> ChangedFilms();

    TFilmClass& m_base;
    THost& m_host;
    QString m_fileName;
    // The films a save in place touches, in list order; the others keep
    // their places and have nothing to write. A whole file touches all.
    std::vector<size_t> m_changed;
    // This base's films on the change list when the save began.
    std::vector<size_t> m_listed;
    // The new places: of every film for a whole file, else of the films in
    // m_changed, in its order.
    std::vector<TNewPlace> m_places;
    bool m_whole = false;
    int32_t m_settingsOffset = 0;
};

TBaseWriter::TDescription TBaseWriter::DescriptionOf(const TFilmType& film, TReadAhead* source) {
    if (!film.Description.isEmpty())
        return {film.Description.constData(), film.Description.size()};
    if (film.DescriptionSize <= 0 || film.DescriptionOffset <= 0 || !source) {
        // Nothing stored to copy: the record gets an empty description block.
        return {};
    }
    return {source->Bytes(film.DescriptionOffset, film.DescriptionSize), film.DescriptionSize};
}

void TBaseWriter::WriteRecord(TStream& out, TFilmType& film, int32_t prev, TReadAhead* source,
                              TNewPlace& place) {
    // The description first: reading it settles the size the fixed part holds.
    const TDescription desc = DescriptionOf(film, source);
    const qint64 start = out.Position();
    WriteRecordBody(out, film, prev, 0, int32_t(desc.Size));
    WriteTag(out, BaseTag::Description);
    const qint64 descOffset = out.Position();
    out.WriteBuffer(desc.Data, desc.Size);
    const qint64 end = out.Position();
    if (end > INT32_MAX)
        throw EWriteError(QStringLiteral("The base file would pass 2 GB"));
    // The end field, known now that the record is complete.
    out.SetPosition(start + 8);
    out.WriteInt32(int32_t(end));
    out.SetPosition(end);
    place.RecordOffset = int32_t(start);
    place.DescriptionOffset = int32_t(descOffset);
    place.RecordEnd = int32_t(end);
    place.DescriptionSize = int32_t(desc.Size);
    place.DropDescription = true;
}

QByteArray TBaseWriter::Header(int32_t settingsOffset) const {
    TMemoryStream header;
    header.WriteInt32(int32_t(m_base.Films.size()) - 1);
    header.WriteInt32(settingsOffset);
    header.WriteInt32(CurrentBaseVersion);
    return header.Data();
}

void TBaseWriter::WriteHeader(TStream& out, int32_t settingsOffset) {
    out.SetPosition(0);
    out.WriteBytes(Header(settingsOffset));
}

void TBaseWriter::WriteFull() {
    m_whole = true;
    m_places.assign(m_base.Films.size(), TNewPlace{});
    // The new file grows beside the old one and replaces it only when
    // complete; the old file is the source of descriptions not in memory.
    const QString temp = FileLayer::TempName(m_fileName);
    std::unique_ptr<TMyFileStream> source;
    if (!m_base.FileName.isEmpty() && FileLayer::Exists(m_base.FileName))
        source = std::make_unique<TMyFileStream>(m_base.FileName, TFileMode::OpenRead);
    try {
        {
            TLayerFile out(temp, TFileMode::Create);
            TBlockWriter block(out);
            std::unique_ptr<TReadAhead> descriptions;
            if (source)
                descriptions = std::make_unique<TReadAhead>(*source, TReadAhead::WindowSize);
            WriteHeader(block, 0);
            m_host.SetProgressMax(int(m_base.Films.size()));
            for (size_t i = 0; i < m_base.Films.size(); ++i) {
                const int32_t prev = i == 0 ? -1 : m_places[i - 1].RecordOffset;
                WriteRecord(block, *m_base.Films[i], prev, descriptions.get(), m_places[i]);
                m_host.SetProgressPosition(int(i));
                // Only between records: the last one may still be patched.
                if (block.Full()) {
                    block.Push();
                    std::this_thread::yield();
                }
            }
            descriptions.reset();
            source.reset();
            const int32_t pos = int32_t(block.Position());
            m_settingsOffset = pos;
            m_host.SetStatusText(1, QStringLiteral("Запись настроек"));
            WriteSettingsBlock(m_base, block, pos);
            block.Push();
            out.SetPosition(4);
            out.WriteInt32(pos);
            out.Flush();
        }
        if (FileLayer::Exists(m_fileName))
            QFile::setPermissions(temp, QFile::permissions(m_fileName));
        FileLayer::Rename(temp, m_fileName);
    } catch (...) {
        try {
            FileLayer::Remove(temp);
        } catch (...) {
        }
        throw;
    }
}

std::vector<size_t> TBaseWriter::ChangedFilms() {
    std::vector<size_t> changed;
    const TFilmList& films = m_base.Films;
    bool placesFresh = false;
    for (TFilmType* film : FilmChanges::Films()) {
        size_t i = film->ListIndex;
        if (i >= films.size() || films[i].get() != film) {
            // The list changed since the places were noted: note them anew,
            // once per save. A film still not found is another base's.
            if (!placesFresh) {
                for (size_t k = 0; k < films.size(); ++k)
                    films[k]->ListIndex = uint32_t(k);
                placesFresh = true;
            }
            i = film->ListIndex;
            if (i >= films.size() || films[i].get() != film)
                continue;
        }
        changed.push_back(i);
    }
    std::sort(changed.begin(), changed.end());
    return changed;
}

bool TBaseWriter::InPlaceLengthsHold() {
    m_listed = ChangedFilms();
    m_changed.clear();
    for (size_t i : m_listed) {
        const TFilmType* f = m_base.Films[i].get();
        if (!f->RecordDirty && !f->FixedDirty && f->RecordOffset != -1)
            continue;
        m_changed.push_back(i);
        if (!f->RecordDirty || f->RecordOffset == -1)
            continue;
        TMemoryStream rec;
        WriteRecordBody(rec, *f, 0, 0, 0);
        const qint64 desc = f->Description.isEmpty() ? f->DescriptionSize : f->Description.size();
        if (qint64(f->RecordOffset) + rec.Size() + 4 + desc != f->RecordEnd)
            return false;
    }
    return true;
}

void TBaseWriter::WriteInPlace() {
    TLayerFile out(m_fileName, TFileMode::OpenReadWrite);
    m_host.SetProgressMax(int(m_base.Films.size()));
    int32_t settings = m_base.SettingsOffset;
    // Whole records first (new ones go where the settings block was), then
    // the fixed parts, then the settings block, and the header last: until
    // the header names the new records the file reads as it was before.
    m_places.assign(m_changed.size(), TNewPlace{});
    for (size_t k = 0; k < m_changed.size(); ++k) {
        const size_t i = m_changed[k];
        TFilmType& film = *m_base.Films[i];
        TNewPlace& place = m_places[k];
        place.RecordOffset = film.RecordOffset;
        place.RecordEnd = film.RecordEnd;
        place.DescriptionOffset = film.DescriptionOffset;
        if (!film.RecordDirty && film.RecordOffset != -1)
            continue;
        // The film before keeps its stored place unless this save gave it one.
        const int32_t prev = i == 0 ? -1
                             : k > 0 && m_changed[k - 1] == i - 1
                                 ? m_places[k - 1].RecordOffset
                                 : m_base.Films[i - 1]->RecordOffset;
        if (film.RecordOffset != -1 && film.Description.isEmpty()) {
            // A stored record of unchanged length: its description stays
            // where it is.
            TMemoryStream rec;
            WriteRecordBody(rec, film, prev, film.RecordEnd, film.DescriptionSize);
            out.SetPosition(film.RecordOffset);
            out.WriteBytes(rec.Data());
        } else {
            const int32_t offset = film.RecordOffset == -1 ? settings : film.RecordOffset;
            TReadAhead stored(out, 0);
            TBlockAt rec(offset);
            WriteRecord(rec, film, prev, &stored, place);
            rec.WriteTo(out);
            if (film.RecordOffset == -1)
                settings = place.RecordEnd;
            else
                place.RecordEnd = film.RecordEnd;
        }
        m_host.SetProgressPosition(int(i));
        std::this_thread::yield();
    }
    for (size_t i : m_changed) {
        const TFilmType& film = *m_base.Films[i];
        if (film.RecordDirty || !film.FixedDirty || film.RecordOffset == -1)
            continue;
        out.SetPosition(film.RecordOffset + 12);
        out.WriteBytes(WriteFixedPart(film));
    }
    m_settingsOffset = settings;
    m_host.SetStatusText(1, QStringLiteral("Запись настроек"));
    WriteSettingsBlock(m_base, out, settings);
    out.Flush();
    // Without new records or a moved settings block the header stands as it
    // is, and a second flush would only cost time.
    const QByteArray header = Header(settings);
    QByteArray stored(header.size(), Qt::Uninitialized);
    out.SetPosition(0);
    if (out.Read(stored.data(), stored.size()) == stored.size() && stored == header)
        return;
    WriteHeader(out, settings);
    out.Flush();
}

void TBaseWriter::Commit() {
    const auto commit = [this](size_t i, const TNewPlace& place) {
        TFilmType& film = *m_base.Films[i];
        film.RecordOffset = place.RecordOffset;
        film.RecordEnd = place.RecordEnd;
        film.DescriptionOffset = place.DescriptionOffset;
        if (place.DescriptionSize != -1)
            film.DescriptionSize = place.DescriptionSize;
        if (place.DropDescription)
            film.Description = QByteArray();
        film.FixedDirty = 0;
        film.RecordDirty = 0;
        film.ListIndex = uint32_t(i);
    };
    if (m_whole) {
        for (size_t i = 0; i < m_base.Films.size(); ++i) {
            commit(i, m_places[i]);
            FilmChanges::ForgetIfSaved(*m_base.Films[i]);
        }
    } else {
        for (size_t k = 0; k < m_changed.size(); ++k)
            commit(m_changed[k], m_places[k]);
        for (size_t i : m_listed)
            FilmChanges::ForgetIfSaved(*m_base.Films[i]);
    }
    m_base.SettingsOffset = m_settingsOffset;
}

} // namespace

bool TFilmClass::OtherCopiesAllowSave(const QString& fileName) {
    const QString shortName = QFileInfo(fileName).fileName();
    // The list is asked again after each change, as a freed base leaves it.
    for (bool again = true; again;) {
        again = false;
        for (TFilmClass* other : m_host->OpenBases()) {
            if (other == this || other->FileName != fileName)
                continue;
            if (m_prompts->MessageDlg(QStringLiteral("Копия базы ") + shortName +
                                          QStringLiteral(" в данный момент открыта! Загрузить "
                                                         "всю копию базы в память?"),
                                      TMsgDlgType::Warning, mbYesNo) == TModalResult::Yes) {
                other->LoadAllDescriptions();
                other->FileName.clear();
                other->Caption = QStringLiteral("Копия ") + fileName;
                m_host->BaseCaptionChanged(other);
            } else if (m_prompts->MessageDlg(
                           QStringLiteral("Закрыть копию базы и продолжить запись?"),
                           TMsgDlgType::Warning, mbYesNo) == TModalResult::Yes) {
                m_host->FreeBase(other);
                again = true;
                break;
            } else {
                m_host->FocusBase(other);
                return false;
            }
        }
    }
    return true;
}

void TFilmClass::RememberFileStamp() {
    m_fileStamp = FileName.isEmpty() ? FileLayer::TFileStamp{} : FileLayer::Stamp(FileName);
}

bool TFilmClass::FileChangedElsewhere() const {
    return m_fileStamp.Size >= 0 && FileLayer::Stamp(FileName) != m_fileStamp;
}

bool TFilmClass::OwnFileWritable() {
    const QString shortName = QFileInfo(FileName).fileName();
    QString text;
    if (ReadState == TReadState::NotConverted)
        text = QStringLiteral("База ") + shortName +
               QStringLiteral(" прочитана не полностью. Чтобы не потерять фильмы, которые не "
                              "удалось прочитать, сохраните базу под другим именем.");
    else if (ReadState == TReadState::Settings305d)
        text = QStringLiteral("Настройки базы ") + shortName +
               QStringLiteral(" записаны в формате версии 3.05d, который эта версия программы "
                              "не читает. Чтобы не потерять их, сохраните базу под другим "
                              "именем.");
    else if (FileLayer::Exists(FileName) && FileChangedElsewhere())
        text = QStringLiteral("Файл базы ") + FileName +
               QStringLiteral(" изменён другой программой. Сохраните базу под другим именем.");
    else if (FileLayer::ReadOnly(FileName))
        text = QStringLiteral("Файл базы ") + FileName +
               QStringLiteral(" доступен только для чтения. Сохраните базу под другим именем.");
    if (text.isEmpty())
        return true;
    m_prompts->MessageDlg(text, TMsgDlgType::Error, mbOK);
    return false;
}

bool TFilmClass::SaveBase(const QString& FileName) {
    const bool sameFile = !this->FileName.isEmpty() && FileName == this->FileName;
    if (sameFile && !OwnFileWritable())
        return false;
    if (this->FileName.isEmpty() && FileLayer::Exists(FileName) &&
        m_prompts->MessageDlg(QStringLiteral("База ") + QFileInfo(FileName).fileName() +
                                  QStringLiteral(" существует! Вы действительно хотите "
                                                 "переписать базу?"),
                              TMsgDlgType::Warning, mbYesNo) == TModalResult::No)
        return false;
    if (!OtherCopiesAllowSave(FileName))
        return false;
    // A whole file takes the descriptions not in memory from the base's own
    // file; when that is gone they cannot be written, and the user decides.
    if (!this->FileName.isEmpty() && !FileLayer::Exists(this->FileName)) {
        int lost = 0;
        for (const auto& f : Films)
            lost += f->Description.isEmpty() && f->DescriptionSize > 0 && f->DescriptionOffset > 0;
        if (lost > 0 &&
            m_prompts->MessageDlg(
                QStringLiteral("Файл базы ") + this->FileName +
                    QStringLiteral(" не найден. Описания фильмов, не загруженные в память (") +
                    QString::number(lost) +
                    QStringLiteral("), записать не удастся. Продолжить запись?"),
                TMsgDlgType::Warning, mbYesNo) != TModalResult::Yes)
            return false;
    }

    // A file of an older version is kept before it is first written over.
    QString versionCopy;
    if (sameFile && VersionToKeep != 0 && FileLayer::Exists(FileName))
        versionCopy = KeepVersionCopy(VersionToKeep);

    // A damaged file is replaced by a whole new one, and kept as the backup
    // copy whatever the base's backup setting says.
    const bool rescue = sameFile && ReadState == TReadState::Damaged && FileLayer::Exists(FileName);
    TProgressScope progress(*m_host);
    try {
        if ((UseBackup || rescue) && !this->FileName.isEmpty() && FileLayer::Exists(FileName)) {
            // The old backup goes only when the new one is complete and
            // renamed over it.
            ShowState(QStringLiteral("Резервное копирование"));
            FileLayer::Copy(FileName, FileName + QStringLiteral(".bak"),
                            [this](int done, int total) {
                                m_host->SetProgressMax(total);
                                m_host->SetProgressPosition(done);
                            });
        }
        ShowState(QStringLiteral("Запись базы"));

        TBaseWriter writer(*this, FileName);
        // The file is written anew when asked to, when it is another file
        // than the one the records were read from, when it is missing, and
        // when a record to be rewritten in place would no longer fit its place.
        const bool full = FullRewrite || rescue || !sameFile || !FileLayer::Exists(FileName) ||
                          SettingsOffset < 12 || !writer.InPlaceLengthsHold();
        if (full)
            writer.WriteFull();
        else
            writer.WriteInPlace();
        writer.Commit();
    } catch (...) {
        // What this save wrote of its own file is not another program's change.
        if (sameFile)
            RememberFileStamp();
        throw;
    }

    FullRewrite = 0;
    ReadState = TReadState::Whole;
    VersionToKeep = 0;
    SetModified(false);
    this->FileName = FileName;
    BaseDir = QFileInfo(FileName).absolutePath() + QLatin1Char('/');
    RememberFileStamp();
    Caption = FileName;
    m_host->BaseCaptionChanged(this);
    ShowState(StateWorking);
    if (!versionCopy.isEmpty())
        ShowState(CopyKeptText(versionCopy));
    return true;
}

bool TFilmClass::SaveSettingsOnly() {
    if (FileName.isEmpty())
        return false;
    // The file holds what this base could not read, or damage that only the
    // user's own save may replace: closing leaves it as it is.
    if (ReadState != TReadState::Whole)
        return true;
    // A read-only file (a base on a CD, or protected by the user) keeps the
    // settings it has; the base still closes.
    if (FileLayer::ReadOnly(FileName))
        return true;
    // Written at a place another program may have filled since.
    if (FileLayer::Exists(FileName) && !OwnFileWritable())
        return false;
    TLayerFile file(FileName, TFileMode::OpenReadWrite);
    if (SettingsOffset == 0)
        return m_prompts->MessageDlg(QStringLiteral("Для сохранения настроек Вам необходимо "
                                                    "записать базу. Выйти из программы?"),
                                     TMsgDlgType::Warning, mbYesNo) == TModalResult::Yes;
    if (VersionToKeep != 0)
        ShowState(CopyKeptText(KeepVersionCopy(VersionToKeep)));
    try {
        WriteSettingsBlock(*this, file, SettingsOffset);
        file.Flush();
        file.SetPosition(4);
        TMemoryStream tail;
        tail.WriteInt32(SettingsOffset);
        tail.WriteInt32(CurrentBaseVersion);
        file.WriteBytes(tail.Data());
        file.Flush();
    } catch (...) {
        RememberFileStamp();
        throw;
    }
    RememberFileStamp();
    return true;
}

QString TFilmClass::KeepVersionCopy(int32_t Version) {
    const QString stem = FileName + QLatin1Char('.') + VersionToStr(Version);
    QString copy = stem + QStringLiteral(".bak");
    for (int n = 2; FileLayer::Exists(copy); ++n)
        copy = stem + QLatin1Char('.') + QString::number(n) + QStringLiteral(".bak");
    ShowState(QStringLiteral("Резервное копирование"));
    FileLayer::Copy(FileName, copy);
    VersionToKeep = 0;
    return copy;
}

void TFilmClass::PatchVersion() {
    TLayerFile file(FileName, TFileMode::OpenReadWrite);
    file.SetPosition(8);
    file.WriteInt32(CurrentBaseVersion);
    file.Flush();
}

void TFilmClass::LoadAllDescriptions() {
    if (Films.empty())
        return;
    ShowState(QStringLiteral("Загрузка описаний"));
    {
        TProgressScope progress(*m_host);
        m_host->SetProgressMax(int(Films.size()));
        std::unique_ptr<TMyFileStream> file;
        for (size_t i = 0; i < Films.size(); ++i) {
            TFilmType& film = *Films[i];
            if (film.Description.isEmpty() && film.DescriptionSize > 0 &&
                film.DescriptionOffset > 0) {
                if (!file)
                    file = std::make_unique<TMyFileStream>(FileName, TFileMode::OpenRead);
                if (qint64(film.DescriptionOffset) + film.DescriptionSize > file->Size())
                    throw EReadError(QStringLiteral("Stream read error"));
                QByteArray bytes(film.DescriptionSize, Qt::Uninitialized);
                file->SetPosition(film.DescriptionOffset);
                file->ReadBuffer(bytes.data(), bytes.size());
                film.Description = std::move(bytes);
            }
            m_host->SetProgressPosition(int(i));
        }
    }
    ShowState(StateWorking);
}
