// Conversion of the older base versions: each version's fixture converts to
// a base of the current format that reads back with every film and field,
// the original is kept beside it, and damaged files lose nothing.
#include "base/DiskIndex.h"
#include "base/MyUtils.h"
#include "base/OldBases.h"
#include "basefile_kit.h"
#include "oldbase_kit.h"

#include "base/Description.h"
#include "base/ZCodec.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace oldbase;

namespace {

// Records what the conversion window was told.
class TRecordingProgress : public TConvertProgress {
public:
    QStringList Log;
    int Position = -1;
    int TotalPosition = -1;
    int Max = -1;
    bool Visible = false;
    void Show() override { Visible = true; }
    void Hide() override { Visible = false; }
    void SetBases(int32_t o, int32_t n, const QString& s, const QString& t) override {
        Log << QStringLiteral("bases %1 %2 %3 %4").arg(VersionToStr(o), VersionToStr(n), s, t);
    }
    void SetRange(int p, int m) override {
        Position = p;
        Max = m;
    }
    void SetPosition(int p) override { Position = p; }
    void SetStatus(const QString& text) override { Log << text; }
    void SetTotalPosition(int p) override { TotalPosition = p; }
    void Pause(int ms) override { Log << QStringLiteral("pause %1").arg(ms); }
};

QString FirstVersionText(int32_t version) {
    return VersionToStr(version);
}

QByteArray Rtf() {
    return QByteArray("{\\rtf1\\ansi{\\b Bold} text}");
}

} // namespace

class TestOldBases : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;
    TRecordingHost m_host;
    TScriptedPrompts m_prompts;
    TRecordingProgress m_progress;
    std::unique_ptr<TOldBaseReader> m_reader;

    std::unique_ptr<TFilmClass> Open(const QByteArray& bytes) {
        WriteAll(m_file, bytes);
        return std::make_unique<TFilmClass>(m_file, true, m_file, &m_host, &m_prompts);
    }
    QString CopyName(int32_t version) const {
        return m_file + QLatin1Char('.') + FirstVersionText(version) + QStringLiteral(".bak");
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("films%1.mvk").arg(QTest::currentDataTag()));
        m_host = TRecordingHost();
        m_prompts = TScriptedPrompts();
        m_progress = TRecordingProgress();
        m_reader = std::make_unique<TOldBaseReader>(&m_progress);
        m_host.Converter = m_reader.get();
    }
    void cleanup() {
        for (const QString& f : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(f));
    }

    void convertsEachVersion_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("recordsEnd"); // the header names the end of the records
        QTest::newRow("3.04a") << 0x304A << false;
        QTest::newRow("3.04a naming the end of its records") << 0x304A << true;
        QTest::newRow("3.05e") << 0x305E << false;
        QTest::newRow("3.05f") << 0x305F << false;
        QTest::newRow("3.06a") << 0x306A << false;
    }
    void convertsEachVersion() {
        QFETCH(int, version);
        QFETCH(bool, recordsEnd);
        // 3.06a descriptions are compressed RTF; the others are kept as they are.
        const QByteArray description =
            version == 0x306A ? CompressBlock(Rtf()) : QByteArray("stored description");
        std::vector<Film> films = ThreeFilms(description);
        const Fixture fx =
            recordsEnd ? NamingRecordsEnd(Build(version, films)) : Build(version, films);
        QCOMPARE(IntAt(fx.Bytes, 4) != 0, version != 0x304A || recordsEnd);
        m_prompts.Answers = {TModalResult::Yes};
        auto base = Open(fx.Bytes);
        QCOMPARE(m_prompts.Texts().filter(QStringLiteral("настройки")), QStringList());

        QVERIFY(m_prompts.Texts().value(0).contains(VersionToStr(version)));
        // The original is kept byte for byte beside the new file, once.
        QCOMPARE(ReadAll(CopyName(version)), fx.Bytes);
        QCOMPARE(
            QDir(QFileInfo(m_file).path()).entryList(QDir::Files),
            (QStringList{QFileInfo(m_file).fileName(), QFileInfo(CopyName(version)).fileName()}));
        const QByteArray after = ReadAll(m_file);
        QCOMPARE(IntAt(after, 0), 2);
        QCOMPARE(IntAt(after, 8), 0x306C);

        // The converted base is the new file read back.
        QCOMPARE(base->ReadState, TFilmClass::TReadState::Whole);
        QCOMPARE(int(base->Films.size()), 3);
        QCOMPARE(base->LastFilmId, 2);
        // 3.04a's default settings let the new marks of 2004 lapse.
        QCOMPARE(base->GetModified(), version == 0x304A);
        const TFilmType& f = *base->Films[0];
        QCOMPARE(f.TranslatedTitles.Get(0), QStringLiteral("Сталкер"));
        QCOMPARE(f.OriginalTitles.Get(1), QStringLiteral("Zona"));
        QCOMPARE(f.Details.GetCount(), 12);
        QCOMPARE(f.Details.Get(dlDirector), QStringLiteral("Тарковский"));
        QCOMPARE(f.Modified, 38000.5);
        QCOMPARE(f.Created, 37000.25);
        QCOMPARE(f.Rating, uint8_t(80));
        QCOMPARE(f.Year, int16_t(1979));
        QCOMPARE(f.Box, 3);
        QCOMPARE(int(f.Disks.size()), 2);
        QCOMPARE(f.Disks[0]->Number, 7);
        QCOMPARE(f.Disks[0]->Files[0]->Name, QStringLiteral("stalker1.avi"));
        QCOMPARE(f.Disks[0]->Files[0]->Size, int64_t(700000000));
        const TAudioStream* a = f.Disks[0]->Files[0]->FirstAudio.get();
        QVERIFY(a && a->Next);
        const bool untagged = version != 0x306A;
        // The untagged readers put each stream at the head of its chain.
        QCOMPARE(a->FormatTag, untagged ? 0x2000 : 0x55);
        QCOMPARE(a->Next->FormatTag, untagged ? 0x55 : 0x2000);
        QCOMPARE(a->BitRate, untagged ? 224 : 192);
        const bool v305f = version == 0x305F || version == 0x306A;
        QCOMPARE(f.Disks[0]->VolumeLabel, v305f ? QStringLiteral("STALKER1") : QString());
        QCOMPARE(f.Disks[0]->Serial, v305f ? 0x1234 : 0);
        QCOMPARE(f.Disks[0]->Files[0]->FirstVideo->FrameRate, v305f ? 25.0 : 0.0);
        QCOMPARE(f.MediaType, v305f ? 2 : -1);
        if (version == 0x304A) {
            // No status, no friends: the dates of the friend fields are now.
            QCOMPARE(f.LentTo, 0);
            QVERIFY(qAbs(f.LentDate - Now()) < 1);
        } else {
            QCOMPARE(f.LentDate, 38001.0);
        }
        if (untagged)
            QCOMPARE(DescriptionBytes(f, m_file), QByteArray("stored description"));

        // Status: 3.04a stores none; the others keep theirs and the recycle
        // bin follows.
        const int recycled = version == 0x304A ? 0 : 2;
        QCOMPARE(base->DeletedCount, recycled);
        QCOMPARE(int(base->RecycleBin.size()), recycled);
        QCOMPARE(base->Films[2]->Status, uint8_t(version == 0x304A ? 0 : 69));
        // The disk index is sorted and holds the films in the collection.
        QVERIFY(!base->DiskIndex.empty());
        QCOMPARE(base->DiskIndex.front()->Number, 3);
        QVERIFY(std::is_sorted(base->DiskIndex.begin(), base->DiskIndex.end(),
                               [](const auto& x, const auto& y) { return x->Number < y->Number; }));
        // Settings: 3.04a brings none and gets the defaults.
        QCOMPARE(base->ScanExt, version == 0x304A ? QStringLiteral("*.avi, *.dat, *.divx, *.xvid")
                                                  : QStringLiteral("*.mkv"));

        // The conversion window: caption, reading, writing, the copy, the pause.
        QCOMPARE(m_progress.Log.value(0),
                 QStringLiteral("bases %1 3.06c %2 %2").arg(VersionToStr(version), m_file));
        QVERIFY(m_progress.Log.contains(QStringLiteral("Чтение данных")));
        QVERIFY(m_progress.Log.contains(QStringLiteral("Запись данных")));
        QVERIFY(m_progress.Log.contains(QStringLiteral("Исходная база сохранена в ") +
                                        CopyName(version)));
        QCOMPARE(m_progress.Log.last(), QStringLiteral("pause 1000"));
        QVERIFY(!m_progress.Visible);

        // Read again without a converter: the file is of the current format.
        m_host.Converter = nullptr;
        TScriptedPrompts quiet;
        TFilmClass again(m_file, true, m_file, &m_host, &quiet);
        QVERIFY(quiet.Texts().isEmpty());
        QCOMPARE(again.Films.size(), size_t(3));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Describe(*again.Films[size_t(i)]), Describe(*base->Films[size_t(i)]));
    }

    // The reverse order of the untagged versions stays in the new file.
    void streamOrderStaysReversed() {
        const Fixture fx = Build(0x304A, ThreeFilms("d"));
        m_prompts.Answers = {TModalResult::Yes};
        auto base = Open(fx.Bytes);
        m_host.Converter = nullptr;
        TFilmClass again(m_file, true, m_file, &m_host, &m_prompts);
        const TAudioStream* a = again.Films[0]->Disks[0]->Files[0]->FirstAudio.get();
        QCOMPARE(a->FormatTag, 0x2000);
        QCOMPARE(a->Next->FormatTag, 0x55);
    }

    void detailsGetTwelveLines_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("lines");
        QTest::newRow("3.05e 5") << 0x305E << 5 << 12;
        QTest::newRow("3.05e 12") << 0x305E << 12 << 12;
        QTest::newRow("3.05e 14") << 0x305E << 14 << 14;
        QTest::newRow("3.05f 0") << 0x305F << 0 << 12;
        QTest::newRow("3.06a 3") << 0x306A << 3 << 12;
    }
    void detailsGetTwelveLines() {
        QFETCH(int, version);
        QFETCH(int, stored);
        QFETCH(int, lines);
        std::vector<Film> films = ThreeFilms(QByteArray());
        films[0].Details.clear();
        for (int i = 0; i < stored; ++i)
            films[0].Details << QStringLiteral("строка %1").arg(i);
        m_prompts.Answers = {TModalResult::Yes};
        auto base = Open(Build(version, films).Bytes);
        const TStrList& d = base->Films[0]->Details;
        QCOMPARE(d.GetCount(), lines);
        if (stored > 0)
            QCOMPARE(d.Get(stored - 1), QStringLiteral("строка %1").arg(stored - 1));
        QCOMPARE(d.Get(lines - 1),
                 stored >= lines ? QStringLiteral("строка %1").arg(lines - 1) : QString());
    }

    // A record that does not fit the bytes before the settings block stops
    // the reading; the user converts what was read or leaves the file.
    void damagedRecordAsksFirst_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("damage");
        QTest::addColumn<bool>("convert");
        for (int v : {0x304A, 0x305E, 0x305F}) {
            const QString name = VersionToStr(v);
            QTest::addRow("%s cut yes", qPrintable(name)) << v << 0 << true;
            QTest::addRow("%s cut no", qPrintable(name)) << v << 0 << false;
            QTest::addRow("%s huge disk count", qPrintable(name)) << v << 1 << true;
            QTest::addRow("%s negative count no", qPrintable(name)) << v << 2 << false;
            // 3.04a has no settings block: its records run to the end of the file.
            if (v != 0x304A)
                QTest::addRow("%s description past settings", qPrintable(name)) << v << 3 << true;
        }
    }
    void damagedRecordAsksFirst() {
        QFETCH(int, version);
        QFETCH(int, damage);
        QFETCH(bool, convert);
        std::vector<Film> films = ThreeFilms("desc");
        Fixture fx = Build(version, films, false);
        QByteArray bytes = fx.Bytes;
        const qint64 second = fx.Offsets[1];
        int films_read = 1;
        if (damage == 0) {
            bytes.truncate(second + 20);
        } else if (damage == 1) {
            // LastDiskIndex of the second record.
            const int at = version == 0x304A ? 3 : 4;
            PutIntAt(bytes, second + at, 0x7FFFFFF0);
        } else if (damage == 2) {
            PutIntAt(bytes, 0, -1);
            films_read = 0;
        } else {
            // The second film's description reaches past the settings offset.
            const int at = version == 0x304A ? 7 : 8;
            PutIntAt(bytes, second + at, 1000);
            bytes.append(QByteArray(2000, 'x'));
            PutIntAt(bytes, 4, int32_t(fx.Offsets[2]) + 200);
        }
        m_prompts.Answers = {TModalResult::Yes, convert ? TModalResult::Yes : TModalResult::No};
        auto base = Open(bytes);
        const QStringList texts = m_prompts.Texts();
        QVERIFY2(texts.size() >= 2, qPrintable(texts.join('|')));
        const qint64 offset = damage == 2 ? 12 : second;
        QCOMPARE(texts[1], QStringLiteral("Файл базы повреждён: фильм %1 (смещение %2) не "
                                          "читается.\rКонвертировать прочитанные фильмы?")
                               .arg(films_read + 1)
                               .arg(offset));
        if (!convert) {
            QCOMPARE(ReadAll(m_file), bytes);
            QVERIFY(!QFile::exists(CopyName(version)));
            QVERIFY(base->Films.empty());
            QCOMPARE(base->ReadState, TFilmClass::TReadState::NotConverted);
            QVERIFY(!base->OwnFileWritable());
            return;
        }
        QCOMPARE(ReadAll(CopyName(version)), bytes);
        QCOMPARE(int(base->Films.size()), films_read);
        QCOMPARE(IntAt(ReadAll(m_file), 8), 0x306C);
    }

    // A header counting fewer films than lie before its settings block (or
    // before the end of the records it names, or of a 3.04a file, which holds
    // nothing else): every film is converted, and the user is told the header
    // was wrong.
    void uncountedFilmsAreConverted_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("recordsEnd"); // a 3.04a header naming the end of the records
        for (int v : {0x304A, 0x305E, 0x305F, 0x306A})
            for (int count : {0, 1})
                QTest::addRow("%s count %d", qPrintable(VersionToStr(v)), count)
                    << v << count << (v == 0x304A);
        for (int count : {0, 1})
            QTest::addRow("3.04a count %d, no end named", count) << 0x304A << count << false;
    }
    void uncountedFilmsAreConverted() {
        QFETCH(int, version);
        QFETCH(int, count);
        QFETCH(bool, recordsEnd);
        const QByteArray description =
            version == 0x306A ? CompressBlock(Rtf()) : QByteArray("stored description");
        const Fixture built = Build(version, ThreeFilms(description));
        Fixture fx = recordsEnd ? NamingRecordsEnd(built) : built;
        PutIntAt(fx.Bytes, 0, count);
        m_prompts.Answers = {TModalResult::Yes};
        auto base = Open(fx.Bytes);
        const QStringList texts = m_prompts.Texts();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[1], QStringLiteral("Заголовок базы ") + m_file +
                               QStringLiteral(" не совпадает с записанными в ней фильмами: в "
                                              "заголовке %1, в файле 3. Будут сконвертированы "
                                              "все фильмы файла.")
                                   .arg(count));
        QCOMPARE(m_prompts.Messages[1].Type, TMsgDlgType::Warning);
        QVERIFY(m_prompts.Errors.empty());
        QCOMPARE(ReadAll(CopyName(version)), fx.Bytes);
        QCOMPARE(int(base->Films.size()), 3);
        QCOMPARE(base->Films[2]->TranslatedTitles.Get(0), QStringLiteral("Прежний"));
        QCOMPARE(IntAt(ReadAll(m_file), 0), 2);
        if (version != 0x304A)
            QCOMPARE(base->ScanExt, QStringLiteral("*.mkv"));
    }

    // 3.06a: "stop" at the read-error question asks, as the untagged
    // versions do, whether the films read are converted; No leaves the file.
    void stopAsksBeforeConverting_data() {
        QTest::addColumn<bool>("convert");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void stopAsksBeforeConverting() {
        QFETCH(bool, convert);
        const Fixture fx = Build(0x306A, ThreeFilms(CompressBlock(Rtf())));
        QByteArray bytes = fx.Bytes;
        bytes[bytes.indexOf("_SId", fx.Offsets[1]) + 1] = 'X';
        m_prompts.Answers = {TModalResult::Yes, convert ? TModalResult::Yes : TModalResult::No};
        m_prompts.Choices = {TReadErrorChoice::Stop};
        auto base = Open(bytes);
        QCOMPARE(int(m_prompts.Errors.size()), 1);
        const QStringList texts = m_prompts.Texts();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[1], QStringLiteral("Файл базы повреждён: фильм 2 (смещение %1) не "
                                          "читается.\rКонвертировать прочитанные фильмы?")
                               .arg(fx.Offsets[1]));
        if (!convert) {
            QCOMPARE(ReadAll(m_file), bytes);
            QVERIFY(!QFile::exists(CopyName(0x306A)));
            QVERIFY(base->Films.empty());
            QCOMPARE(base->ReadState, TFilmClass::TReadState::NotConverted);
            return;
        }
        QCOMPARE(ReadAll(CopyName(0x306A)), bytes);
        // The first film and the damaged one as far as it was read.
        QCOMPARE(int(base->Films.size()), 2);
        QCOMPARE(base->Films[0]->TranslatedTitles.Get(0), QStringLiteral("Сталкер"));
        QCOMPARE(IntAt(ReadAll(m_file), 8), 0x306C);
    }

    // A file that holds the copy's name already keeps it; the next free
    // name takes the new copy.
    void copyTakesAFreeName() {
        const Fixture fx = Build(0x305F, ThreeFilms("d"));
        WriteAll(CopyName(0x305F), "older copy");
        m_prompts.Answers = {TModalResult::Yes};
        auto base = Open(fx.Bytes);
        QCOMPARE(ReadAll(CopyName(0x305F)), QByteArray("older copy"));
        QCOMPARE(ReadAll(m_file + QStringLiteral(".3.05f.2.bak")), fx.Bytes);
    }

    void answeringNoLeavesTheFile() {
        const Fixture fx = Build(0x305E, ThreeFilms("d"));
        m_prompts.Answers = {TModalResult::No};
        auto base = Open(fx.Bytes);
        QVERIFY(base->Films.empty());
        QCOMPARE(ReadAll(m_file), fx.Bytes);
        QVERIFY(!QFile::exists(CopyName(0x305E)));
        QVERIFY(m_progress.Log.isEmpty());
    }

    // 3.06a: damaged tags go to the read-error dialog as in the current reader.
    void tagDamageGoesToTheReadErrorDialog() {
        std::vector<Film> films = ThreeFilms(CompressBlock(Rtf()));
        Fixture fx = Build(0x306A, films);
        QByteArray bytes = fx.Bytes;
        // The second record's "_SId" tag.
        const qsizetype at = bytes.indexOf("_SId", fx.Offsets[1]);
        bytes[at + 1] = 'X';
        m_prompts.Answers = {TModalResult::Yes};
        m_prompts.Choices = {TReadErrorChoice::Skip};
        auto base = Open(bytes);
        QCOMPARE(int(m_prompts.Errors.size()), 1);
        QCOMPARE(m_prompts.Errors[0].PartText, QStringLiteral("вторые названия фильма."));
        QCOMPARE(m_prompts.Errors[0].Info.RecordOffset, int32_t(fx.Offsets[1]));
        // The damaged film keeps what was read; the third is read after it.
        QCOMPARE(int(base->Films.size()), 3);
        QCOMPARE(base->Films[2]->TranslatedTitles.Get(0), QStringLiteral("Прежний"));
        QCOMPARE(ReadAll(CopyName(0x306A)), bytes);
    }

    // A description block that does not unpack keeps its bytes; a 0-byte one
    // stays no description; the films around them keep theirs.
    void unreadableDescriptionsKeepTheirBytes() {
        std::vector<Film> films = ThreeFilms(QByteArray("not a compressed block"));
        films[1].Description.clear();
        films[2].Description = CompressBlock(Rtf());
        m_prompts.Answers = {TModalResult::Yes};
        auto base = Open(Build(0x306A, films).Bytes);
        QCOMPARE(int(base->Films.size()), 3);
        QCOMPARE(DescriptionBytes(*base->Films[0], m_file), QByteArray("not a compressed block"));
        QCOMPARE(base->Films[1]->DescriptionSize, 0);
        QVERIFY(base->Films[2]->DescriptionSize > 0);
        const QStringList texts = m_prompts.Texts();
        QVERIFY2(!texts.filter(QStringLiteral("сохранены без изменений")).isEmpty(),
                 qPrintable(texts.join('|')));
    }

    // 3.06a RTF descriptions become the program's own block: text, bold,
    // colour, Cyrillic and a PNG picture stored as JPEG. What cannot be
    // converted keeps its bytes and is counted in the end message.
    void convertsRtfDescriptions() {
        QImage image(6, 4, QImage::Format_RGB32);
        image.fill(QColor(0, 128, 255));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "PNG"));
        const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251{\\colortbl ;\\red200\\green0\\blue0;}"
                               "\\b \\'d1\\'f2\\'e0\\'eb\\'ea\\'e5\\'f0\\b0  \\cf1 red\\cf0\\par "
                               "{\\pict\\pngblip\\picw6\\pich4 " +
                               png.toHex() + "}}";
        const QByteArray table = "{\\rtf1 \\trowd\\cellx100\\intbl a\\cell\\row}";
        const QByteArray cut = "{\\rtf1 {\\b cut";
        std::vector<Film> films = ThreeFilms(CompressBlock(rtf));
        films[1].Description = CompressBlock(table);
        films[2].Description = CompressBlock(cut);
        Film foreign = films[0];
        foreign.Description = CompressBlock("-8\x01RVF text");
        Film empty = films[0];
        empty.Description = CompressBlock(QByteArray());
        films.push_back(foreign);
        films.push_back(empty);
        const Fixture fx = Build(0x306A, films);
        m_prompts.Answers = {TModalResult::Yes};
        auto base = Open(fx.Bytes);
        QCOMPARE(int(base->Films.size()), 5);

        const QByteArray ours = DecompressBlock(DescriptionBytes(*base->Films[0], m_file));
        QCOMPARE(int(DetectDescriptionKind(ours)), int(TDescriptionKind::Kld1));
        QTextDocument doc;
        QVERIFY(LoadDescription(ours, doc, nullptr));
        QVERIFY2(doc.toPlainText().startsWith(QStringLiteral("Сталкер red")),
                 qPrintable(doc.toPlainText()));
        const QTextBlock first = doc.begin();
        QCOMPARE(first.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
        bool red = false;
        for (auto it = first.begin(); !it.atEnd(); ++it)
            red = red || (it.fragment().text() == QStringLiteral("red") &&
                          it.fragment().charFormat().foreground().color() == QColor(200, 0, 0));
        QVERIFY(red);
        const QStringList pictures = DescriptionPictureNames(doc);
        QCOMPARE(pictures.size(), 1);
        const QByteArray jpeg = DescriptionPictureBytes(doc, pictures[0]);
        QVERIFY(jpeg.startsWith("\xFF\xD8\xFF"));
        QCOMPARE(QImage::fromData(jpeg).size(), QSize(6, 4));

        // Kept as they were: a table, a cut text, foreign bytes.
        for (int i : {1, 2, 3})
            QCOMPARE(DescriptionBytes(*base->Films[size_t(i)], m_file),
                     films[size_t(i)].Description);
        // A block that unpacks to nothing: no description.
        QCOMPARE(base->Films[4]->DescriptionSize, 0);
        QVERIFY(m_prompts.Texts().contains(
            QStringLiteral("Описания фильмов, которые не удалось прочитать, сохранены без "
                           "изменений: 3.")));
    }

    // Not a check: writes the fuzz seeds of the converters (the first byte
    // chooses the version) when KINO_FUZZ_SEEDS names a folder.
    void writeSeeds() {
        const QString folder = qEnvironmentVariable("KINO_FUZZ_SEEDS");
        if (folder.isEmpty())
            QSKIP("KINO_FUZZ_SEEDS not set");
        const int versions[] = {0x304A, 0x305E, 0x305F, 0x306A};
        for (int i = 0; i < 4; ++i) {
            const QByteArray description =
                versions[i] == 0x306A ? CompressBlock(Rtf()) : QByteArray("d");
            const QByteArray bytes = Build(versions[i], ThreeFilms(description)).Bytes;
            WriteAll(folder + QStringLiteral("/") + VersionToStr(versions[i]),
                     QByteArray(1, char(i)) + bytes);
        }
    }
};

QTEST_MAIN(TestOldBases)
#include "tst_oldbases.moc"
