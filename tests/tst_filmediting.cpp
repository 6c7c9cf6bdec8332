// The film edit dialog's decisions without its widgets: masks, the actor
// filter, captions, the change-flag table, the year, disks added, removed and
// renumbered with the disk-number index, files probed onto a disk, the scan's
// folder walk and the two calculators with their key tables.
#include "base/FieldCalc.h"
#include "base/FilmClass.h"
#include "base/FilmEditing.h"
#include "base/PlatformUtils.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The media fixture folder under KINO_TEST_DATA; the probing and scan tests read real files from
// it.
const QString MediaDir = QStringLiteral(KINO_TEST_DATA "/media");

// Creates the parent folders, then an empty file. A failing QVERIFY here only returns from this
// helper, not from the calling test.
void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// Disk numbers joined with commas in disk order, -1 included, for example "0,5,3".
QString Numbers(const TFilmType& film) {
    QStringList numbers;
    for (const auto& disk : film.Disks)
        numbers << QString::number(disk->Number);
    return numbers.join(QLatin1Char(','));
}

// Each entry becomes "number:film count" in index order, so "0:2 1:1" means two films under 0 and
// one under 1.
QString IndexText(const TDiskIndex& index) {
    QStringList entries;
    for (const auto& entry : index)
        entries << QStringLiteral("%1:%2").arg(entry->Number).arg(entry->Films.size());
    return entries.join(QLatin1Char(' '));
}

// A base whose index lists one stored film with disks 0, 1 and 3.
std::unique_ptr<TFilmClass> IndexedBase(bool autoNum) {
    auto base = std::make_unique<TFilmClass>(QString(), false, QStringLiteral("b"));
    // The two values give the automatic and the by-hand cases of diskCountUp.
    base->AutoNum = autoNum ? 255 : 0;
    auto film = NewFilm();
    // The list is cleared before pushing, so the film has exactly the three disks 0, 1 and 3.
    film->Disks.clear();
    for (int n : {0, 1, 3}) {
        film->Disks.push_back(std::make_unique<TDiskInfo>());
        film->Disks.back()->Number = n;
    }
    // The id is taken from LastFilmId before indexing, as a stored film would have one.
    film->FilmId = ++base->LastFilmId;
    AddFilmToDiskIndex(&base->DiskIndex, film.get(), true);
    base->Films.push_back(std::move(film));
    return base;
}

// Types the keys one by one into a calculator field.
QString TypeKeys(TCalcField field, TFieldCalc& calc, QString text, const QString& keys) {
    for (QChar key : keys) {
        const TCalcKeyResult r = CalcFieldKey(field, calc, text, key);
        if (r.Pass && r.Key != QChar(CalcKeyBackspace) && r.Key != QChar(CalcKeyEnter) &&
            r.Key != QLatin1Char('='))
            text += r.Key;
    }
    return text;
}

} // namespace

class TestFilmEditing : public QObject {
    Q_OBJECT

private slots:
    void splitMasks_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("masks");
        // Pieces are trimmed of outer blanks.
        QTest::newRow("defaults") << " *.avi, *.dat, *.divx "
                                  << QStringList{"*.avi", "*.dat", "*.divx"};
        // An empty piece between two commas is kept as an empty mask.
        QTest::newRow("two commas: empty middle")
            << "*.avi,,*.srt" << QStringList{"*.avi", "", "*.srt"};
        // An empty piece after a trailing comma is dropped.
        QTest::newRow("trailing comma") << "*.avi, *.srt," << QStringList{"*.avi", "*.srt"};
        QTest::newRow("one-character last piece") << "*.avi,x" << QStringList{"*.avi", "x"};
        // A blank setting gives no masks, while a lone comma gives one empty mask before the
        // dropped trailing piece.
        QTest::newRow("empty") << "  " << QStringList{};
        QTest::newRow("lone comma") << "," << QStringList{""};
    }
    void splitMasks() {
        QFETCH(QString, setting);
        QFETCH(QStringList, masks);
        QCOMPARE(SplitMasks(setting), masks);
    }

    void filterActors_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("result");
        // Russian keeps the part before the slash and English the part after it; the blank next to
        // the slash stays, as in "Иванов ".
        QTest::newRow("russian") << "Иванов / Smith" << int(alRussian) << "Иванов ";
        QTest::newRow("english") << "Иванов / Smith" << int(alEnglish) << " Smith";
        QTest::newRow("all languages") << "Иванов / Smith" << int(alAll) << "Иванов / Smith";
        // Without a slash the language is not applied; runs of blanks collapse to one.
        QTest::newRow("no slash: double blanks only")
            << "Иванов  Smith   Jones" << int(alRussian) << "Иванов Smith Jones";
        // Ё and ё count as Cyrillic, so the whole Cyrillic part goes for English.
        QTest::newRow("yo counts as Cyrillic") << "Ёлкин Алёша/Smith" << int(alEnglish) << " Smith";
        // For Russian the Latin letters and the slash go while digits and signs stay: "R2-D2/Р2"
        // becomes "2-2Р2".
        QTest::newRow("digits and signs stay") << "R2-D2/Р2" << int(alRussian) << "2-2Р2";
    }
    void filterActors() {
        QFETCH(QString, text);
        QFETCH(int, language);
        QFETCH(QString, result);
        QCOMPARE(FilterActors(text, language), result);
    }

    void captionsAndHints() {
        auto film = NewFilm();
        QCOMPARE(EditDialogCaption(*film), QStringLiteral("Создание нового фильма"));
        film->OriginalTitles.Add(QStringLiteral("Solaris"));
        // With no translated title, the slot before " / " stays empty, which leaves two blanks
        // after the colon.
        QCOMPARE(EditDialogCaption(*film), QStringLiteral("Редактирование:  / Solaris"));
        film->TranslatedTitles.Add(QStringLiteral("Солярис"));
        QCOMPARE(EditDialogCaption(*film), QStringLiteral("Редактирование: Солярис / Solaris"));

        // Long text is cut into lines of 80 characters: 170 gives 80, 80 and 10.
        QCOMPARE(LongTextHint(QString(170, QLatin1Char('a'))),
                 QString(80, 'a') + '\n' + QString(80, 'a') + '\n' + QString(10, 'a'));
        QCOMPARE(LongTextHint(QString()), QString());
        // SwitchCaption adds or removes a "* " prefix; removing it from an unmarked caption
        // changes nothing.
        QCOMPARE(SwitchCaption(QStringLiteral("Новый"), true), QStringLiteral("* Новый"));
        QCOMPARE(SwitchCaption(QStringLiteral("* Новый"), false), QStringLiteral("Новый"));
        QCOMPARE(SwitchCaption(QStringLiteral("Новый"), false), QStringLiteral("Новый"));
    }

    void year_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year"); // -1: refused, -2: the year -1
        QTest::newRow("empty is 0") << "" << 0;
        QTest::newRow("four digits") << "1979" << 1979;
        // Leading zeros are read as a decimal number, so "0042" is 42.
        QTest::newRow("leading zeros") << "0042" << 42;
        // More than four characters, letters or a blank are refused.
        QTest::newRow("five digits") << "19790" << -1;
        QTest::newRow("letters") << "19a9" << -1;
        QTest::newRow("blank") << " 197" << -1;
        // "-1" is accepted, so a negative year read from a base survives editing, while a lone
        // minus is refused.
        QTest::newRow("a negative year read from a base") << "-1" << -2;
        QTest::newRow("a lone minus") << "-" << -1;
    }
    void year() {
        QFETCH(QString, text);
        QFETCH(int, year);
        const std::optional<int16_t> y = YearFromText(text);
        QCOMPARE(y.has_value(), year != -1);
        if (y)
            QCOMPARE(int(*y), year == -2 ? -1 : year);
    }

    void changeFlags_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("info");
        QTest::addColumn<bool>("record");
        // Each kind of edit maps to two flags: Info and Record.
        const struct {
            const char* Name;
            TEditChange Change;
            bool Info, Record;
        } rows[] = {
            {"text field", TEditChange::TextField, true, true},
            {"actors", TEditChange::Actors, true, true},
            {"title entered", TEditChange::TitleEntered, true, true},
            {"title deleted or moved", TEditChange::TitleDeletedMoved, false, true},
            {"OK with empty titles", TEditChange::EmptyTitleOnOK, false, true},
            {"description opened", TEditChange::DescriptionOpened, false, true},
            {"files", TEditChange::FilesChanged, false, true},
            {"disk count", TEditChange::DiskCount, true, true},
            {"disk number, no tab", TEditChange::DiskNumberNoTab, true, false},
            {"disk number", TEditChange::DiskNumber, true, true},
            {"damaged", TEditChange::DamagedMark, false, false},
            {"lent to", TEditChange::LentTo, true, false},
            {"media type", TEditChange::MediaType, true, false},
            {"switch", TEditChange::Switch, false, false},
            {"friends list", TEditChange::FriendsList, false, false},
        };
        for (const auto& row : rows)
            QTest::newRow(row.Name) << int(row.Change) << row.Info << row.Record;
    }
    void changeFlags() {
        QFETCH(int, change);
        QFETCH(bool, info);
        QFETCH(bool, record);
        // The data column holds ints, so the kind is cast back to TEditChange.
        const TEditFlags flags = EditChangeFlags(TEditChange(change));
        QCOMPARE(flags.Info, info);
        QCOMPARE(flags.Record, record);
    }

    // Growing from one disk to three numbers the new disks with two different
    // free numbers of the base, the copy listed under them; without automatic
    // numbering both have none.
    void diskCountUp_data() {
        QTest::addColumn<bool>("autoNum");
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("index");
        // The first disk keeps NewFilm's -1; the two new disks take 2 and 4, the free numbers left
        // after 0, 1 and 3, and the index lists the copy under them.
        QTest::newRow("automatic") << true << "-1,2,4"
                                   << "0:1 1:1 2:1 3:1 4:1";
        // By hand the new disks stay unnumbered, and the index is unchanged.
        QTest::newRow("by hand") << false << "-1,-1,-1"
                                 << "0:1 1:1 3:1";
    }
    void diskCountUp() {
        QFETCH(bool, autoNum);
        QFETCH(QString, numbers);
        QFETCH(QString, index);
        auto base = IndexedBase(autoNum);
        auto copy = NewFilm();
        SetDiskCount(*copy, 3, base.get());
        QCOMPARE(Numbers(*copy), numbers);
        // The last disk index is the count minus one.
        QCOMPARE(copy->LastDiskIndex(), 2);
        QCOMPARE(IndexText(base->DiskIndex), index);
        // Cancel: the copy leaves the index, the stored film stays.
        RemoveFilmFromDiskIndex(&base->DiskIndex, copy.get());
        QCOMPARE(IndexText(base->DiskIndex), QStringLiteral("0:1 1:1 3:1"));
    }

    // Shrinking from three disks to one drops disks 2 and 3 with their files
    // and the copy's entries for their numbers.
    void diskCountDown() {
        auto base = IndexedBase(false);
        auto copy = NewFilm();
        copy->Disks.clear();
        for (int n : {7, 8, 9}) {
            copy->Disks.push_back(std::make_unique<TDiskInfo>());
            copy->Disks.back()->Number = n;
            copy->Disks.back()->Files.push_back(std::make_unique<TVideoFile>());
        }
        // The copy is listed under 7, 8 and 9 before shrinking.
        AddFilmToDiskIndex(&base->DiskIndex, copy.get(), true);
        QCOMPARE(IndexText(base->DiskIndex), QStringLiteral("0:1 1:1 3:1 7:1 8:1 9:1"));
        // Shrinking keeps the first disk with its file and removes the copy from the index under 8
        // and 9.
        SetDiskCount(*copy, 1, base.get());
        QCOMPARE(Numbers(*copy), QStringLiteral("7"));
        QCOMPARE(copy->Disks[0]->Files.size(), size_t(1));
        QCOMPARE(IndexText(base->DiskIndex), QStringLiteral("0:1 1:1 3:1 7:1"));
        SetDiskCount(*copy, 0, base.get()); // never below one disk
        QCOMPARE(copy->LastDiskIndex(), 0);
    }

    void diskNumber() {
        auto base = IndexedBase(false);
        TFilmType* stored = base->Films[0].get();
        std::unique_ptr<TFilmType> copy;
        DuplicateFilm(*stored, copy, QString());
        // After renumbering disk 1 of the copy to 5, the index lists the copy under 0, 3 and 5,
        // while 1 keeps only the stored film.
        SetDiskNumber(*copy, 1, 5, &base->DiskIndex);
        QCOMPARE(Numbers(*copy), QStringLiteral("0,5,3"));
        QCOMPARE(IndexText(base->DiskIndex), QStringLiteral("0:2 1:1 3:2 5:1"));
        // Setting -1 removes the copy from entry 5, and the entry disappears because no film is
        // left under it.
        SetDiskNumber(*copy, 1, -1, &base->DiskIndex);
        QCOMPARE(IndexText(base->DiskIndex), QStringLiteral("0:2 1:1 3:2"));
        // An index past the last disk is ignored and changes nothing.
        SetDiskNumber(*copy, 9, 5, &base->DiskIndex); // no such disk
        QCOMPARE(Numbers(*copy), QStringLiteral("0,-1,3"));
    }

    void storedFileName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("name");
        // The stored name is the path below the root with "\" between folders and a leading "\".
        QTest::newRow("system root") << "/home/u/a.avi"
                                     << "/"
                                     << "\\home\\u\\a.avi";
        QTest::newRow("mounted disk") << "/media/cd/films/a.avi"
                                      << "/media/cd"
                                      << "\\films\\a.avi";
        // A root given with a trailing slash yields the same form.
        QTest::newRow("root with slash") << "/media/cd/a.avi"
                                         << "/media/cd/"
                                         << "\\a.avi";
    }
    void storedFileName() {
        QFETCH(QString, path);
        QFETCH(QString, root);
        QFETCH(QString, name);
        QCOMPARE(StoredFileName(path, root), name);
    }

    void addFileToDisk() {
        TDiskInfo disk;
        // A file that isn't media, or doesn't exist, is refused and leaves the disk without files.
        QVERIFY(!AddFileToDisk(disk, MediaDir + "/notmedia.dat"));
        QVERIFY(!AddFileToDisk(disk, MediaDir + "/missing.avi"));
        QVERIFY(disk.Files.empty());

        const QString path = MediaDir + "/two_audio.avi";
        QVERIFY(AddFileToDisk(disk, path));
        QCOMPARE(disk.Files.size(), size_t(1));
        const TVideoFile& file = *disk.Files[0];
        QCOMPARE(file.Size, QFileInfo(path).size());
        QVERIFY(file.FirstVideo);
        // Probing records the size, the video stream and two audio streams chained through Next.
        QVERIFY(file.FirstAudio && file.FirstAudio->Next);
        // The path below the volume's root, with "\" between folders.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        const QString root = QStorageInfo(canonical).rootPath();
        QVERIFY(file.Name.ToString().startsWith(QLatin1Char('\\')));
        QVERIFY(!file.Name.ToString().contains(QLatin1Char('/')));
        QCOMPARE(file.Name, StoredFileName(canonical, root));
        QVERIFY(file.Name.ToString().endsWith(QStringLiteral("\\media\\two_audio.avi")));
        // The disk takes the file system, label and serial of the volume holding the file.
        const TVolumeInfo volume = GetVolumeLabelSerial(root);
        QCOMPARE(disk.FileSystem, volume.FileSystem);
        QCOMPARE(disk.VolumeLabel, volume.Label);
        QCOMPARE(uint32_t(disk.Serial), volume.Serial);

        // A file with audio only is added with its audio stream.
        QVERIFY(AddFileToDisk(disk, MediaDir + "/audio_only.mp3"));
        // The audio-only file has no video stream but still has its audio stream.
        QVERIFY(!disk.Files[1]->FirstVideo);
        QVERIFY(disk.Files[1]->FirstAudio);
    }

    // The scan's walk: every mask's files in walk order, one mask after the
    // other; links to folders are not followed, so a loop ends.
    void findFilesByExt() {
        QTemporaryDir dir;
        const QString root = dir.path();
        Touch(root + "/b.AVI");
        Touch(root + "/a/x.avi");
        Touch(root + "/a/sub.SRT");
        Touch(root + "/c.avi.txt");
        Touch(root + "/noext");
        Touch(root + "/z/y.Avi");
        // a/loop points back at the root, so following folder links would never end; the link to
        // b.AVI is a file and is listed.
        QVERIFY(QFile::link(root, root + "/a/loop"));
        QVERIFY(QFile::link(root + "/b.AVI", root + "/z/link.avi"));

        // Extensions match regardless of case; "c.avi.txt" and "noext" match no mask.
        const QStringList found =
            FindFilesByExt(root, QStringList{"*.avi", "*.srt", "avi", "name.AVI"});
        // Within a mask, files come in path order: a/x.avi before b.AVI before those in z. Each
        // mask's list follows the one before.
        const QStringList expected = {
            root + "/a/x.avi", root + "/b.AVI", root + "/z/link.avi", root + "/z/y.Avi",
            root + "/a/sub.SRT",
            // "avi" has no extension and finds nothing; a name part is ignored.
            root + "/a/x.avi", root + "/b.AVI", root + "/z/link.avi", root + "/z/y.Avi"};
        QCOMPARE(found, expected);

        // This overload appends to an existing list and keeps what it already held.
        QStringList list{"before"};
        FindFilesByExt(root, QStringLiteral("*.srt"), list);
        QCOMPARE(list, (QStringList{"before", root + "/a/sub.SRT"}));
        // A missing folder yields an empty list.
        QVERIFY(FindFilesByExt(root + "/missing", QStringList{"*.avi"}).isEmpty());

        // Stopping keeps what was found.
        int asked = 0;
        const QStringList stopped =
            FindFilesByExt(root, QStringList{"*.avi"}, [&asked] { return ++asked < 3; });
        QVERIFY(stopped.size() < 4);
    }

    void findFilesOnTheMediaFixtures() {
        const QStringList found = FindFilesByExt(MediaDir, SplitMasks("*.avi, *.mkv,*.srt"));
        // The two .avi fixtures come first in name order, and the subtitle file comes last because
        // its mask is last.
        QCOMPARE(found.mid(0, 2),
                 (QStringList{MediaDir + "/mpeg4_mp3.avi", MediaDir + "/two_audio.avi"}));
        QVERIFY(found.contains(MediaDir + "/h264_aac_srt.mkv"));
        QCOMPARE(found.back(), MediaDir + "/subtitles.srt");
        for (const QString& file : found)
            QVERIFY2(file.endsWith(".avi") || file.endsWith(".mkv") || file.endsWith(".srt"),
                     qPrintable(file));
    }

    // "5", "+", "3", "=" shows 8; "+", "2", "=" then 10; "9", "-", "4", "="
    // shows 5 and a following "+", "1", "=" shows 6.
    void sizeCalculator_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("5+3=") << "5+3="
                              << "8";
        QTest::newRow("then +2=") << "5+3=+2="
                                  << "10";
        QTest::newRow("9-4=") << "9-4="
                              << "5";
        QTest::newRow("then +1=") << "9-4=+1="
                                  << "6";
        // Each operand and the sum exceed 32 bits, so the accumulator and the field must hold
        // 64-bit values.
        QTest::newRow("3 GiB + 3 GiB") << "3221225472+3221225472="
                                       << "6442450944";
        // C empties the field.
        QTest::newRow("C empties") << "12+C"
                                   << "";
        QTest::newRow("letters dropped") << "1a2b"
                                         << "12";
        // After C, "=" with an empty field changes nothing.
        QTest::newRow("after C a step changes nothing") << "7+C="
                                                        << "";
        // 1 - 3 gives -2, so sizes may go below zero.
        QTest::newRow("below zero") << "1-3="
                                    << "-2";
    }
    void sizeCalculator() {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        TFieldCalc calc;
        QCOMPARE(TypeKeys(TCalcField::Size, calc, QString(), keys), shown);
    }

    void timeCalculator_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1:30 + 45 =") << "1:30+45="
                                     << "0:2:15";
        QTest::newRow("then + 15 =") << "1:30+45=+15="
                                     << "0:2:30";
        QTest::newRow("10 - 4 =") << "10-4="
                                  << "0:0:06";
        // Ж and ж type a colon, so "1ж30" reads as 1:30 and the sum is 2:30.
        QTest::newRow("zhe types a colon") << "1ж30+1Ж00="
                                           << "0:2:30";
        // With hours present, minutes show two digits (1:00:00), while 0:2:30 leaves them
        // unpadded.
        QTest::newRow("hours") << "59:59+1="
                               << "1:00:00";
    }
    void timeCalculator() {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        TFieldCalc calc;
        QCOMPARE(TypeKeys(TCalcField::Time, calc, QString(), keys), shown);
    }

    void calculatorKeys() {
        TFieldCalc calc;
        QString text = QStringLiteral("5");
        // In the size field, Enter clicks OK without being passed, and it first performs "=",
        // which clears the accumulator.
        TCalcKeyResult r = CalcFieldKey(TCalcField::Size, calc, text, QChar(CalcKeyEnter));
        QVERIFY(r.ClickOK);
        QVERIFY(!r.Pass);
        QCOMPARE(calc.Accumulator, int64_t(0)); // "=" after OK
        // Esc asks to close the dialog.
        r = CalcFieldKey(TCalcField::Size, calc, text, QChar(CalcKeyEscape));
        QVERIFY(r.Close);
        r = CalcFieldKey(TCalcField::Size, calc, text, QChar(CalcKeyBackspace));
        QVERIFY(r.Pass);
        // A size has no colon, so ':' is refused.
        r = CalcFieldKey(TCalcField::Size, calc, text, QLatin1Char(':'));
        QVERIFY(!r.Pass); // no colon in a size
        // Unlike the size field, the time field passes "=" on.
        r = CalcFieldKey(TCalcField::Time, calc, text, QLatin1Char('='));
        QVERIFY(r.Pass); // the time field passes "=" on
        // In the time field, Enter both clicks OK and is passed on.
        r = CalcFieldKey(TCalcField::Time, calc, text, QChar(CalcKeyEnter));
        QVERIFY(r.ClickOK && r.Pass);

        // A step on a field holding no number changes nothing.
        calc = {};
        calc.Accumulator = 42;
        calc.Operation = 1;
        text = QStringLiteral("abc");
        // A step on a field that holds no number returns false and leaves the accumulator, the
        // operation and the text unchanged.
        QVERIFY(!SizeCalcStep(calc, text));
        QCOMPARE(calc.Accumulator, int64_t(42));
        QCOMPARE(calc.Operation, 1);
        QCOMPARE(text, QStringLiteral("abc"));
        // An empty field counts as holding no number too.
        text = QString();
        QVERIFY(!SizeCalcStep(calc, text));
        // The first digit after an operator replaces the field.
        calc = {};
        text = QStringLiteral("7");
        // An operator sets ClearOnDigit, so the next digit empties the field and resets the flag;
        // the digit itself is passed back and not appended here.
        CalcFieldKey(TCalcField::Size, calc, text, QLatin1Char('+'));
        QVERIFY(calc.ClearOnDigit);
        CalcFieldKey(TCalcField::Size, calc, text, QLatin1Char('1'));
        QCOMPARE(text, QString());
        QVERIFY(!calc.ClearOnDigit);
    }
};

QTEST_MAIN(TestFilmEditing)
#include "tst_filmediting.moc"
