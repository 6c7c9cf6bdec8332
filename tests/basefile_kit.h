#pragma once
// Shared pieces of the base file tests: a host and prompts that record what
// the core shows and answer from a script, films with disks, files, streams
// and descriptions, and a deep comparison of the stored fields.
#include "base/FileLayer.h"
#include "base/FilmClass.h"
#include "base/ZCodec.h"

#include <QFile>
#include <QStringList>
#include <QTest>
#include <QtEndian>
#include <deque>

class TRecordingHost : public THost {
public:
    QStringList States;
    QStringList Lookups[3];
    std::vector<TFilmClass*> Bases;
    std::vector<TFilmClass*> Freed;
    std::vector<TFilmClass*> Focused;
    int ProgressMax = 0;
    bool ProgressVisible = false;
    TOldBaseConverter* Converter = nullptr;

    void SetStatusText(int panel, const QString& text) override {
        if (panel == 1)
            States << text;
    }
    void SetProgressVisible(bool visible) override { ProgressVisible = visible; }
    void SetProgressMax(int max) override { ProgressMax = max; }
    void AddLookupText(TLookupList list, const QString& text) override {
        QStringList& l = Lookups[int(list)];
        if (!text.isEmpty() && !l.contains(text))
            l << text;
    }
    std::vector<TFilmClass*> OpenBases() override { return Bases; }
    void FreeBase(TFilmClass* base) override {
        Freed.push_back(base);
        std::erase(Bases, base);
    }
    void FocusBase(TFilmClass* base) override { Focused.push_back(base); }
    TOldBaseConverter* OldBaseConverter() override { return Converter; }
};

// Answers prompts in order from a script and keeps every text asked.
class TScriptedPrompts : public TPrompts {
public:
    struct Asked {
        QString Text;
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
    };
    std::vector<Asked> Messages;
    std::vector<TReadErrorReport> Errors;
    std::deque<TModalResult> Answers;
    std::deque<TReadErrorChoice> Choices;

    TModalResult MessageDlg(const QString& text, TMsgDlgType type,
                            TMsgDlgButtons buttons) override {
        Messages.push_back({text, type, buttons});
        if (Answers.empty())
            return (buttons & mbOK) ? TModalResult::OK : TModalResult::None;
        const TModalResult r = Answers.front();
        Answers.pop_front();
        return r;
    }
    TReadErrorChoice ReadError(const TReadErrorReport& report) override {
        Errors.push_back(report);
        if (Choices.empty())
            return TReadErrorChoice::Stop;
        const TReadErrorChoice c = Choices.front();
        Choices.pop_front();
        return c;
    }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList Texts() const {
        QStringList t;
        for (const auto& m : Messages)
            t << m.Text;
        return t;
    }
};

inline QByteArray ReadAll(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline void WriteAll(const QString& fileName, const QByteArray& bytes) {
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline int32_t IntAt(const QByteArray& bytes, qsizetype offset) {
    if (offset < 0 || offset + 4 > bytes.size())
        return INT32_MIN;
    return qFromLittleEndian<int32_t>(bytes.constData() + offset);
}

inline void PutIntAt(QByteArray& bytes, qsizetype offset, int32_t value) {
    qToLittleEndian(value, bytes.data() + offset);
}

// A film with Disks disks of Files files each, every file with two video
// and one audio stream (the last file of a disk without streams), titles,
// details and, when Text is not empty, a compressed description.
inline std::unique_ptr<TFilmType> MakeFilm(const QString& title, int disks = 1, int files = 1,
                                           const QString& text = {}) {
    auto film = NewFilm();
    film->Disks.clear();
    for (int d = 0; d < disks; ++d) {
        auto disk = std::make_unique<TDiskInfo>();
        disk->Number = d + 1;
        disk->VolumeLabel = QStringLiteral("Диск %1").arg(d);
        disk->FileSystem = QStringLiteral("UDF");
        disk->Serial = 0x1234 + d;
        for (int f = 0; f < files; ++f) {
            auto file = std::make_unique<TVideoFile>();
            file->Name = QStringLiteral("/фильмы/%1-%2.avi").arg(d).arg(f);
            file->Size = 700'000'000 + f;
            if (f + 1 < files || files == 1) {
                auto v1 = std::make_unique<TVideoStream>();
                v1->Resolution = (640 << 16) | 480;
                v1->BitCount = 24;
                v1->Duration = 5400;
                v1->Codec = QStringLiteral("XVID");
                v1->FrameRate = 25.0;
                auto v2 = std::make_unique<TVideoStream>();
                v2->Resolution = (320 << 16) | 240;
                v2->Codec = QStringLiteral("DIV3");
                v2->FrameRate = 23.976;
                v1->Next = std::move(v2);
                file->FirstVideo = std::move(v1);
                auto a = std::make_unique<TAudioStream>();
                a->SampleRate = 48000;
                a->Channels = 6;
                a->BitRate = 448;
                a->Duration = 5400;
                a->FormatTag = 0x2000;
                file->FirstAudio = std::move(a);
            }
            disk->Files.push_back(std::move(file));
        }
        film->Disks.push_back(std::move(disk));
    }
    film->TranslatedTitles.Add(title);
    film->TranslatedTitles.Add(title + QStringLiteral(" (второе)"));
    film->OriginalTitles.Add(QStringLiteral("Original ") + title);
    film->Details.Put(dlGenre, QStringLiteral("Драма"));
    film->Details.Put(dlCountry, QStringLiteral("Франция"));
    film->Details.Put(dlLanguages, QStringLiteral("русский"));
    film->Details.Put(dlProducer, QStringLiteral("Продюсер"));
    film->Year = 1999;
    film->Rating = 80;
    film->Created = 38000.5;
    film->Modified = 38001.25;
    film->LentDate = film->RequestDate = film->RecordDate = 38002;
    if (!text.isEmpty()) {
        film->Description = CompressBlock(text.toUtf8());
        film->DescriptionSize = int32_t(film->Description.size());
    }
    return film;
}

// Adds a film to a base as a new film takes its place there.
inline TFilmType* AddFilm(TFilmClass& base, std::unique_ptr<TFilmType> film) {
    film->FilmId = ++base.LastFilmId;
    base.Films.push_back(std::move(film));
    return base.Films.back().get();
}

// Stores a new base of Films films ("Фильм 0", "Фильм 1", ...) under
// FileName, which it returns.
inline QString StoredBase(const QString& fileName, int films) {
    TFilmClass base(QString(), false, QStringLiteral("x"));
    base.FullRewrite = 1;
    for (int i = 0; i < films; ++i)
        AddFilm(base, MakeFilm(QStringLiteral("Фильм %1").arg(i)));
    [&] { QVERIFY(base.SaveBase(fileName)); }();
    return fileName;
}

// The base shows every film, sorted by title, through a filter item that
// takes them all.
inline void ShowAllFilms(TFilmClass& base) {
    for (size_t kind = 0; kind < base.ViewModes.size(); ++kind)
        base.ViewModes[kind].ID = uint8_t(kind);
    base.ViewState.FilterItems = {{QStringLiteral("Все фильмы"), 0, std::nullopt}};
    base.ViewState.FilterIndex = 0;
    base.SearchMasks.Names = QStringList{QStringLiteral("Все фильмы")};
    base.SearchMasks.Exprs = QStringList{QString()};
    base.Tree->Model().SetSortColumn(ckTitle, Qt::AscendingOrder);
    base.FilterComboChange();
}

// Every stored field of two films, as text, so a difference shows where.
inline QString Describe(const TFilmType& f) {
    QString s = QStringLiteral("status %1 new %2 viewed %3 marked %4 size %5 mod %6 cre %7 sub "
                               "%8 rat %9 q %10 t %11 y %12 box %13 lent %14/%15 req %16/%17 rec "
                               "%18/%19 media %20\n")
                    .arg(f.Status)
                    .arg(f.IsNew)
                    .arg(f.Viewed)
                    .arg(f.Marked)
                    .arg(f.DescriptionSize)
                    .arg(f.Modified)
                    .arg(f.Created)
                    .arg(f.Subtitles)
                    .arg(f.Rating)
                    .arg(f.Quality)
                    .arg(f.Translation)
                    .arg(f.Year)
                    .arg(f.Box)
                    .arg(f.LentTo)
                    .arg(f.LentDate)
                    .arg(f.RequestedBy)
                    .arg(f.RequestDate)
                    .arg(f.RecordFor)
                    .arg(f.RecordDate)
                    .arg(f.MediaType);
    for (const auto& d : f.Disks) {
        s += QStringLiteral("disk %1 %2 %3 %4\n")
                 .arg(d->Number)
                 .arg(d->VolumeLabel, d->FileSystem)
                 .arg(d->Serial);
        for (const auto& file : d->Files) {
            s += QStringLiteral(" file %1 %2\n").arg(file->Name).arg(file->Size);
            for (auto* v = file->FirstVideo.get(); v; v = v->Next.get())
                s += QStringLiteral("  v %1 %2 %3 %4 %5\n")
                         .arg(v->Resolution)
                         .arg(v->BitCount)
                         .arg(v->Duration)
                         .arg(v->FrameRate)
                         .arg(v->Codec);
            for (auto* a = file->FirstAudio.get(); a; a = a->Next.get())
                s += QStringLiteral("  a %1 %2 %3 %4 %5\n")
                         .arg(a->SampleRate)
                         .arg(a->Channels)
                         .arg(a->BitRate)
                         .arg(a->Duration)
                         .arg(a->FormatTag);
        }
    }
    s += f.TranslatedTitles.Text() + QStringLiteral("|") + f.OriginalTitles.Text() +
         QStringLiteral("|") + f.Details.Text();
    return s;
}

// The description of a film, from memory or from its base's file.
// The same, from the bytes of the base file read once: a loop over many films
// reads the file once, not once per film (whole-file reads of megabytes per
// film make a test crawl under the sanitizers, whose allocator maps every
// large buffer afresh).
inline QByteArray DescriptionBytes(const TFilmType& film, const QByteArray& fileBytes) {
    if (!film.Description.isEmpty())
        return film.Description;
    if (film.DescriptionSize == 0)
        return {};
    return fileBytes.mid(film.DescriptionOffset, film.DescriptionSize);
}

inline QByteArray DescriptionBytes(const TFilmType& film, const QString& fileName) {
    if (!film.Description.isEmpty() || film.DescriptionSize == 0)
        return DescriptionBytes(film, QByteArray());
    return DescriptionBytes(film, ReadAll(fileName));
}

// Runs a save with the Nth file operation failing; true when the save raised
// an exception of type E. The file layer works normally again afterwards.
template <typename E, typename Save> bool SaveFailsAt(int n, Save&& save) {
    FileLayer::FailAt(n);
    bool failed = false;
    try {
        save();
    } catch (const E&) {
        failed = true;
    }
    FileLayer::FailAt(0);
    return failed;
}
