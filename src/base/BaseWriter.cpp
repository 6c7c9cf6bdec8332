// Writing a base file: patching fixed parts in place, appending new records,
// rewriting the whole file, the settings block and the backup copy.
#include "Config.h"
#include "Errors.h"
#include "FileLayer.h"
#include "FilmClass.h"
#include "MyFileStream.h"

#include <QFile>
#include <QFileInfo>
#include <thread>

namespace {

const QString StateWorking = QStringLiteral("Работа с базой");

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

// The record up to and including its lists; the description goes after.
void WriteRecordBody(TStream& s, const TFilmType& film, int32_t prev, int32_t end) {
    WriteTag(s, BaseTag::Record);
    s.WriteInt32(prev);
    s.WriteInt32(end);
    s.WriteBytes(WriteFixedPart(film));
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
// it reaches the file in one write; positions are those of the file.
class TBlockAt : public TStream {
public:
    explicit TBlockAt(qint64 origin) : m_origin(origin) {}
    qint64 Read(void* buffer, qint64 count) override { return m_block.Read(buffer, count); }
    qint64 Write(const void* buffer, qint64 count) override { return m_block.Write(buffer, count); }
    qint64 Seek(qint64 offset, TSeekOrigin origin) override {
        if (origin == TSeekOrigin::Beginning)
            offset -= m_origin;
        return m_origin + m_block.Seek(offset, origin);
    }
    qint64 Size() const override { return m_origin + m_block.Size(); }
    void SetSize(qint64 size) override { m_block.SetSize(size - m_origin); }
    const QByteArray& Bytes() const { return m_block.Data(); }

private:
    qint64 m_origin;
    TMemoryStream m_block;
};

// Writes the settings block of the base at Position of Out.
void WriteSettingsBlock(TFilmClass& base, TStream& out, int32_t position) {
    TBlockAt block(position);
    WriteBaseSettings(base, block);
    out.SetPosition(position);
    out.WriteBytes(block.Bytes());
}

// Where a film stands after the save; applied only when the save completed,
// so a failed save leaves every film as it was.
struct TNewPlace {
    int32_t RecordOffset;
    int32_t RecordEnd;
    int32_t DescriptionOffset;
    bool DropDescription;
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
        : m_base(base), m_host(base.Host()), m_fileName(fileName),
          m_places(base.Films.size(), TNewPlace{-1, -1, 0, false}) {}

    void WriteFull();
    void WriteInPlace();
    void Commit();
    // True when every stored record to be rewritten in place keeps its
    // length, so nothing behind it is overwritten.
    bool InPlaceLengthsHold();

private:
    // The description bytes of a record written anew; empty when it has none.
    QByteArray DescriptionOf(TFilmType& film, TStream* source);
    QByteArray RecordBytes(TFilmType& film, int32_t offset, int32_t prev, TStream* source,
                           int32_t& descOffset, bool& dropDesc);
    void WriteHeader(TStream& out, int32_t settingsOffset);

    TFilmClass& m_base;
    THost& m_host;
    QString m_fileName;
    std::vector<TNewPlace> m_places;
    int32_t m_settingsOffset = 0;
};

QByteArray TBaseWriter::DescriptionOf(TFilmType& film, TStream* source) {
    if (!film.Description.isEmpty()) {
        film.DescriptionSize = int32_t(film.Description.size());
        return film.Description;
    }
    if (film.DescriptionSize <= 0 || film.DescriptionOffset <= 0 || !source) {
        // Nothing stored to copy: the record gets an empty description block.
        film.DescriptionSize = 0;
        return {};
    }
    if (qint64(film.DescriptionOffset) + film.DescriptionSize > source->Size())
        throw EReadError(QStringLiteral("Stream read error"));
    QByteArray bytes(film.DescriptionSize, Qt::Uninitialized);
    source->SetPosition(film.DescriptionOffset);
    source->ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

QByteArray TBaseWriter::RecordBytes(TFilmType& film, int32_t offset, int32_t prev, TStream* source,
                                    int32_t& descOffset, bool& dropDesc) {
    const QByteArray desc = DescriptionOf(film, source);
    TMemoryStream rec;
    WriteRecordBody(rec, film, prev, 0);
    WriteTag(rec, BaseTag::Description);
    descOffset = offset + int32_t(rec.Size());
    rec.WriteBytes(desc);
    // The end field, known now that the record is complete.
    const int32_t end = offset + int32_t(rec.Size());
    rec.SetPosition(8);
    rec.WriteInt32(end);
    dropDesc = true;
    return rec.Data();
}

void TBaseWriter::WriteHeader(TStream& out, int32_t settingsOffset) {
    TMemoryStream header;
    header.WriteInt32(int32_t(m_base.Films.size()) - 1);
    header.WriteInt32(settingsOffset);
    header.WriteInt32(CurrentBaseVersion);
    out.SetPosition(0);
    out.WriteBytes(header.Data());
}

void TBaseWriter::WriteFull() {
    // The new file grows beside the old one and replaces it only when
    // complete; the old file is the source of descriptions not in memory.
    const QString folder = QFileInfo(m_fileName).absolutePath();
    const QString temp = FileLayer::TempName(folder);
    std::unique_ptr<TMyFileStream> source;
    if (!m_base.FileName.isEmpty() && FileLayer::Exists(m_base.FileName))
        source = std::make_unique<TMyFileStream>(m_base.FileName, TFileMode::OpenRead);
    try {
        {
            TLayerFile out(temp, TFileMode::Create);
            WriteHeader(out, 0);
            m_host.SetProgressMax(int(m_base.Films.size()));
            int32_t pos = 12;
            for (size_t i = 0; i < m_base.Films.size(); ++i) {
                TFilmType& film = *m_base.Films[i];
                const int32_t prev = i == 0 ? -1 : m_places[i - 1].RecordOffset;
                TNewPlace& place = m_places[i];
                place.RecordOffset = pos;
                const QByteArray rec = RecordBytes(film, pos, prev, source.get(),
                                                   place.DescriptionOffset, place.DropDescription);
                if (rec.size() > INT32_MAX - pos)
                    throw EWriteError(QStringLiteral("The base file would pass 2 GB"));
                out.WriteBytes(rec);
                pos += int32_t(rec.size());
                place.RecordEnd = pos;
                m_host.SetProgressPosition(int(i));
                std::this_thread::yield();
            }
            source.reset();
            m_settingsOffset = pos;
            m_host.SetStatusText(1, QStringLiteral("Запись настроек"));
            WriteSettingsBlock(m_base, out, pos);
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

bool TBaseWriter::InPlaceLengthsHold() {
    for (auto& f : m_base.Films) {
        if (!f->RecordDirty || f->RecordOffset == -1)
            continue;
        TMemoryStream rec;
        WriteRecordBody(rec, *f, 0, 0);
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
    for (size_t i = 0; i < m_base.Films.size(); ++i) {
        TFilmType& film = *m_base.Films[i];
        TNewPlace& place = m_places[i];
        place.RecordOffset = film.RecordOffset;
        place.RecordEnd = film.RecordEnd;
        place.DescriptionOffset = film.DescriptionOffset;
        if (!film.RecordDirty && film.RecordOffset != -1)
            continue;
        const int32_t prev = i == 0 ? -1 : m_places[i - 1].RecordOffset;
        if (film.RecordOffset != -1 && film.Description.isEmpty()) {
            // A stored record of unchanged length: its description stays
            // where it is.
            TMemoryStream rec;
            WriteRecordBody(rec, film, prev, film.RecordEnd);
            out.SetPosition(film.RecordOffset);
            out.WriteBytes(rec.Data());
        } else {
            const int32_t offset = film.RecordOffset == -1 ? settings : film.RecordOffset;
            place.RecordOffset = offset;
            const QByteArray rec = RecordBytes(film, offset, prev, &out, place.DescriptionOffset,
                                               place.DropDescription);
            out.SetPosition(offset);
            out.WriteBytes(rec);
            if (film.RecordOffset == -1) {
                place.RecordEnd = offset + int32_t(rec.size());
                settings = place.RecordEnd;
            }
        }
        m_host.SetProgressPosition(int(i));
        std::this_thread::yield();
    }
    for (size_t i = 0; i < m_base.Films.size(); ++i) {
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
    WriteHeader(out, settings);
    out.Flush();
}

void TBaseWriter::Commit() {
    for (size_t i = 0; i < m_base.Films.size(); ++i) {
        TFilmType& film = *m_base.Films[i];
        const TNewPlace& place = m_places[i];
        film.RecordOffset = place.RecordOffset;
        film.RecordEnd = place.RecordEnd;
        film.DescriptionOffset = place.DescriptionOffset;
        if (place.DropDescription)
            film.Description = QByteArray();
        film.FixedDirty = 0;
        film.RecordDirty = 0;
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

bool TFilmClass::SaveBase(const QString& FileName) {
    const bool sameFile = !this->FileName.isEmpty() && FileName == this->FileName;
    if (PartiallyRead && sameFile) {
        m_prompts->MessageDlg(
            QStringLiteral("База ") + QFileInfo(FileName).fileName() +
                QStringLiteral(" прочитана не полностью. Чтобы не потерять фильмы, которые не "
                               "удалось прочитать, сохраните базу под другим именем."),
            TMsgDlgType::Error, mbOK);
        return false;
    }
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

    TProgressScope progress(*m_host);
    if (UseBackup && !this->FileName.isEmpty() && FileLayer::Exists(FileName)) {
        const QString backup = FileName + QStringLiteral(".bak");
        FileLayer::Remove(backup);
        ShowState(QStringLiteral("Резервное копирование"));
        FileLayer::Copy(FileName, backup, [this](int done, int total) {
            m_host->SetProgressMax(total);
            m_host->SetProgressPosition(done);
        });
    }
    ShowState(QStringLiteral("Запись базы"));

    TBaseWriter writer(*this, FileName);
    // The file is written anew when asked to, when it is another file than
    // the one the records were read from, when it is missing, and when a
    // record to be rewritten in place would no longer fit its place.
    const bool full = FullRewrite || !sameFile || !FileLayer::Exists(FileName) ||
                      SettingsOffset < 12 || !writer.InPlaceLengthsHold();
    if (full)
        writer.WriteFull();
    else
        writer.WriteInPlace();
    writer.Commit();

    FullRewrite = 0;
    PartiallyRead = false;
    SetModified(false);
    this->FileName = FileName;
    BaseDir = QFileInfo(FileName).absolutePath() + QLatin1Char('/');
    Caption = FileName;
    m_host->BaseCaptionChanged(this);
    ShowState(StateWorking);
    return true;
}

bool TFilmClass::SaveSettingsOnly() {
    if (FileName.isEmpty())
        return false;
    // The records behind a damaged one were never read; the settings block
    // would land on them.
    if (PartiallyRead)
        return true;
    TLayerFile file(FileName, TFileMode::OpenReadWrite);
    if (SettingsOffset == 0)
        return m_prompts->MessageDlg(QStringLiteral("Для сохранения настроек Вам необходимо "
                                                    "записать базу. Выйти из программы?"),
                                     TMsgDlgType::Warning, mbYesNo) == TModalResult::Yes;
    WriteSettingsBlock(*this, file, SettingsOffset);
    file.Flush();
    file.SetPosition(4);
    TMemoryStream tail;
    tail.WriteInt32(SettingsOffset);
    tail.WriteInt32(CurrentBaseVersion);
    file.WriteBytes(tail.Data());
    file.Flush();
    return true;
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
