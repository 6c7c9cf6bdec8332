// The INI file class: Windows-1251 bytes, line ends, quotes, names without
// regard to case, the first of duplicates, kept lines, where new keys and
// sections go, the integer forms, and the one write through a temporary file.
#include "base/FileLayer.h"
#include "base/ProfileIni.h"
#include "base/Win1251.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <string>

namespace {

QByteArray Cp(const char* utf8) {
    return Win1251::Encode(QString::fromUtf8(utf8));
}

void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray ReadFile(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestProfileIni : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString Path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void cleanup() { FileLayer::FailAt(0); }

    // CR LF and LF both end a line; a lone CR stays in its line.
    void lineEnds_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("crlf") << QByteArray("[S]\r\nA=1\r\nB=two\r\n");
        QTest::newRow("lf") << QByteArray("[S]\nA=1\nB=two\n");
        QTest::newRow("mixed, no last end") << QByteArray("[S]\r\nA=1\nB=two");
    }
    void lineEnds() {
        QFETCH(QByteArray, bytes);
        TProfileIni ini = TProfileIni::FromBytes(bytes);
        QCOMPARE(ini.ReadInteger("S", "A", 0), 1);
        QCOMPARE(ini.ReadString("S", "B", ""), QStringLiteral("two"));
        // Written back with CR LF after every line, nothing else changed.
        QCOMPARE(ini.Bytes(), QByteArray("[S]\r\nA=1\r\nB=two\r\n"));
    }

    void readQuotes_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("value");
        QTest::newRow("blanks and tabs trimmed") << QByteArray(" \t v a \t") << "v a";
        QTest::newRow("double quotes") << QByteArray("  \" x \"  ") << " x ";
        QTest::newRow("single quotes") << QByteArray("'q'") << "q";
        QTest::newRow("one pair only") << QByteArray("\"\"a\"\"") << "\"a\"";
        QTest::newRow("unmatched") << QByteArray("\"q'") << "\"q'";
        QTest::newRow("lone quote") << QByteArray("\"") << "\"";
        QTest::newRow("empty quotes") << QByteArray("\"\"") << "";
        QTest::newRow("equals in value") << QByteArray("a=b") << "a=b";
        QTest::newRow("cyrillic") << Cp("Комедия") << "Комедия";
    }
    void readQuotes() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, value);
        TProfileIni ini = TProfileIni::FromBytes("[S]\r\nK=" + stored + "\r\n");
        QCOMPARE(ini.ReadString("S", "K", "default"), value);
    }

    // Whatever is written reads back the same, however it is padded or quoted.
    void writeReadsBack_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain") << "abc" << QByteArray("K=abc");
        QTest::newRow("empty") << "" << QByteArray("K=");
        QTest::newRow("leading blank") << " abc" << QByteArray("K=\" abc\"");
        QTest::newRow("trailing tab") << "abc\t" << QByteArray("K=\"abc\t\"");
        QTest::newRow("in double quotes") << "\"abc\"" << QByteArray("K=\"\"abc\"\"");
        QTest::newRow("in single quotes") << "'abc'" << QByteArray("K=\"'abc'\"");
        QTest::newRow("one quote") << "\"abc" << QByteArray("K=\"abc");
        QTest::newRow("cyrillic") << "Жанр ё" << ("K=" + Cp("Жанр ё"));
        QTest::newRow("not in the code page") << "日本" << QByteArray("K=??");
    }
    void writeReadsBack() {
        QFETCH(QString, value);
        QFETCH(QByteArray, line);
        TProfileIni ini = TProfileIni::FromBytes({});
        ini.WriteString("S", "K", value);
        QCOMPARE(ini.Bytes(), "[S]\r\n" + line + "\r\n");
        TProfileIni back = TProfileIni::FromBytes(ini.Bytes());
        const QString expected = Win1251::CanEncode(value) ? value : QStringLiteral("??");
        QCOMPARE(back.ReadString("S", "K", "x"), expected);
    }

    // Line breaks in a value are written as blanks; nothing cuts a long value.
    void valueBreaksAndLength() {
        TProfileIni ini = TProfileIni::FromBytes({});
        ini.WriteString("S", "K", "a\r\nb\nc");
        const QString longValue(5000, QLatin1Char('w'));
        ini.WriteString("S", "L", longValue);
        TProfileIni back = TProfileIni::FromBytes(ini.Bytes());
        QCOMPARE(back.ReadString("S", "K", ""), QStringLiteral("a  b c"));
        QCOMPARE(back.ReadString("S", "L", ""), longValue);
        QVERIFY(!ini.Bytes().startsWith("\xEF\xBB\xBF"));
    }

    // A NUL in a value (a box name that holds one) is written as a blank, so
    // the file written is read back as an INI file.
    void nulInAValueIsWrittenAsABlank() {
        const QString name = Path("nul-value.ini");
        {
            TProfileIni ini(name);
            ini.WriteString("Boxes", "Box0", QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
            ini.WriteString("Boxes", "Box1", QString(QChar(0)));
            ini.UpdateFile();
        }
        QVERIFY(!ReadFile(name).contains('\0'));
        TProfileIni back(name);
        QCOMPARE(back.ReadString("Boxes", "Box0", "x"), QStringLiteral("a b"));
        QCOMPARE(back.ReadString("Boxes", "Box1", "x"), QStringLiteral(" "));
    }

    // Names are trimmed and compared under the code page's upper-casing; the
    // first section and the first key of a name win, and a rewrite keeps the
    // name's spelling in the file.
    void namesAndDuplicates() {
        const QByteArray bytes = "; comment=1\r\n"
                                 "[ boxes ]\r\n"
                                 "  count = 1\r\n"
                                 "COUNT=9\r\n"
                                 "[" +
                                 Cp("жанры") + "]\r\n" + Cp("ёлка") + "=" + Cp("ель") +
                                 "\r\n"
                                 "[Boxes]\r\n"
                                 "Count=5\r\n";
        TProfileIni ini = TProfileIni::FromBytes(bytes);
        QCOMPARE(ini.ReadInteger("Boxes", "Count", -7), 1);
        QCOMPARE(ini.ReadString(QStringLiteral("ЖАНРЫ"), QStringLiteral("ЁЛКА"), ""),
                 QStringLiteral("ель"));
        QVERIFY(!ini.ValueExists("", "comment"));
        ini.WriteInteger("BOXES", "COUNT", 2);
        QCOMPARE(ini.Bytes(), QByteArray(bytes).replace("  count = 1", "count=2"));
    }

    // A key written again is rewritten in its line under the name as the
    // file spells it, trimmed; writing the line the file already holds
    // changes nothing, and the last of several writes holds.
    void rewrite_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("same value")
            << QByteArray("Key=v") << QStringList{"v"} << QByteArray("Key=v");
        QTest::newRow("same value, padded name")
            << QByteArray("  Key = v") << QStringList{"v"} << QByteArray("Key=v");
        QTest::newRow("same value, blank after")
            << QByteArray("Key=v ") << QStringList{"v"} << QByteArray("Key=v");
        QTest::newRow("new value")
            << QByteArray("\tkEy=v") << QStringList{"w"} << QByteArray("kEy=w");
        QTest::newRow("twice") << QByteArray(" Key=v") << QStringList{"w", "x"}
                               << QByteArray("Key=x");
        QTest::newRow("back to the first")
            << QByteArray("Key=v") << QStringList{"w", "v"} << QByteArray("Key=v");
        QTest::newRow("quoted value")
            << QByteArray("Key=\" v\"") << QStringList{" v"} << QByteArray("Key=\" v\"");
        QTest::newRow("quotes dropped")
            << QByteArray("Key='v'") << QStringList{"v"} << QByteArray("Key=v");
        QTest::newRow("cyrillic") << ("Key=" + Cp("ёж")) << QStringList{"ёж", "Ёж"}
                                  << ("Key=" + Cp("Ёж"));
    }
    void rewrite() {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, values);
        QFETCH(QByteArray, written);
        const QString name = Path("rewrite.ini");
        WriteFile(name, "[S]\r\n" + line + "\r\nnext=1\r\n");
        TProfileIni ini(name);
        for (const QString& v : values)
            ini.WriteString("s", "KEY", v);
        QCOMPARE(ini.Bytes(), "[S]\r\n" + written + "\r\nnext=1\r\n");
        QCOMPARE(ini.ReadString("S", "key", "x"), values.last());
    }

    // Names given as UTF-16, Latin-1 or UTF-8 text find the same section
    // and key, whichever was looked up last.
    void nameForms() {
        TProfileIni ini = TProfileIni::FromBytes("[" + Cp("Жанры") + "]\r\n" + Cp("Ёлка") +
                                                 "=1\r\n[Box]\r\nCount=2\r\n");
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(ini.ReadInteger(QStringLiteral("жанры"), QStringLiteral("ёлка"), 0), 1);
            QCOMPARE(ini.ReadInteger("ЖАНРЫ", " ЁЛКА ", 0), 1);
            QCOMPARE(ini.ReadInteger(QLatin1StringView("box"), QLatin1StringView("COUNT"), 0), 2);
            QCOMPARE(ini.ReadInteger(QLatin1StringView("box"), QStringLiteral("ёлка"), 0), 0);
            QCOMPARE(ini.ReadInteger(QStringLiteral("Box"), "count", 0), 2);
        }
        ini.WriteInteger(QLatin1StringView(" box "), "Size", 3);
        ini.WriteInteger(QStringLiteral("New"), QStringLiteral("Ёж"), 4);
        QCOMPARE(ini.Bytes(), "[" + Cp("Жанры") + "]\r\n" + Cp("Ёлка") +
                                  "=1\r\n[Box]\r\nCount=2\r\nSize=3\r\n[New]\r\n" + Cp("Ёж") +
                                  "=4\r\n");
    }

    // The lines read stay readable in a copy after the bytes they were read
    // from, and the object read first, are gone.
    void linesOutliveTheirSource() {
        auto copy = std::make_unique<TProfileIni>(TProfileIni::FromBytes({}));
        {
            std::string text = "[S]\r\nA=first\r\nB=second\r\n";
            TProfileIni ini = TProfileIni::FromBytes(
                QByteArray::fromRawData(text.data(), qsizetype(text.size())));
            text.assign(text.size(), 'x');
            *copy = ini;
            ini.WriteString("S", "A", "changed");
        }
        QCOMPARE(copy->ReadString("S", "A", ""), QStringLiteral("first"));
        copy->WriteString("S", "C", "third");
        QCOMPARE(copy->Bytes(), QByteArray("[S]\r\nA=first\r\nB=second\r\nC=third\r\n"));
    }

    // Every line that is no key keeps its bytes, whatever the file is made
    // of; a key rewritten changes its own line only.
    void keptLines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("written"); // after K in [S] is set to 7
        QTest::newRow("blank lines only")
            << QByteArray("\n\n\r\n\n") << QByteArray("\r\n\r\n\r\n\r\n[S]\r\nK=7\r\n");
        QTest::newRow("empty sections") << QByteArray("[a]\n[b]\r\n[]\n[S]\n[c]")
                                        << QByteArray("[a]\r\n[b]\r\n[]\r\n[S]\r\nK=7\r\n[c]\r\n");
        QTest::newRow("text that is no key")
            << QByteArray("[S]\n=v\n;K=1\n[T\n\ttext\nK = 1 \n")
            << QByteArray("[S]\r\nK=7\r\n=v\r\n;K=1\r\n[T\r\n\ttext\r\nK = 1 \r\n");
        QTest::newRow("lone CR inside a line")
            << QByteArray("[S]\nK=1\rJ=2\n") << QByteArray("[S]\r\nK=7\r\n");
        QTest::newRow("later duplicates") << QByteArray("[S]\nK=1\nk=2\n[s]\nK=3\n")
                                          << QByteArray("[S]\r\nK=7\r\nk=2\r\n[s]\r\nK=3\r\n");
    }
    void keptLines() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, written);
        TProfileIni ini = TProfileIni::FromBytes(bytes);
        QByteArray crlf = bytes;
        crlf.replace("\r\n", "\n").replace("\n", "\r\n");
        if (!crlf.isEmpty() && !crlf.endsWith("\r\n"))
            crlf += "\r\n";
        QCOMPARE(ini.Bytes(), crlf);
        ini.WriteInteger("S", "K", 7);
        QCOMPARE(ini.Bytes(), written);
        QCOMPARE(TProfileIni::FromBytes(ini.Bytes()).Bytes(), written);
    }

    // Thousands of sections holding keys of the same names: each key is
    // found in its own section, written into a new object and read from
    // the file it makes, and rewritten in place.
    void manySectionsAndKeys() {
        constexpr int Sections = 3000;
        const QStringList names{"Name", "Count", "Box0"};
        const auto value = [](int section, int key) { return section * 10 + key; };
        TProfileIni written = TProfileIni::FromBytes({});
        for (int s = 0; s < Sections; ++s)
            for (int k = 0; k < names.size(); ++k)
                written.WriteInteger(QStringLiteral("S%1").arg(s), names[k], value(s, k));
        TProfileIni read = TProfileIni::FromBytes(written.Bytes());
        for (TProfileIni* ini : {&written, &read}) {
            for (int s = 0; s < Sections; ++s) {
                const QString section = QStringLiteral("s%1").arg(s);
                QCOMPARE(ini->KeyCount(section), int(names.size()));
                for (int k = 0; k < names.size(); ++k)
                    QCOMPARE(ini->ReadInteger(section, names[k].toUpper(), -1), value(s, k));
                QVERIFY(!ini->ValueExists(section, "Box1"));
            }
            QVERIFY(!ini->SectionExists(QStringLiteral("S%1").arg(Sections)));
        }
        const QByteArray before = read.Bytes();
        for (int s = 0; s < Sections; s += 7)
            read.WriteInteger(QStringLiteral("S%1").arg(s), "count", -s);
        QCOMPARE(read.Bytes().count('\n'), before.count('\n'));
        for (int s = 0; s < Sections; ++s)
            QCOMPARE(read.ReadInteger(QStringLiteral("S%1").arg(s), "Count", 0),
                     s % 7 ? value(s, 1) : -s);
    }

    // Comments, blank lines and text lines stay; an existing key changes in
    // its line; a new key follows the last key of its section; a new section
    // goes to the end.
    void placement() {
        const QByteArray bytes = "[A]\r\n"
                                 "x=1\r\n"
                                 "just text\r\n"
                                 "y=2\r\n"
                                 "; closing comment\r\n"
                                 "\r\n"
                                 "[B]\r\n"
                                 "\r\n"
                                 "[C]\r\n"
                                 "z=3";
        TProfileIni ini = TProfileIni::FromBytes(bytes);
        ini.WriteInteger("a", "X", 10);
        ini.WriteInteger("A", "new", 4);
        ini.WriteInteger("A", "newer", 5);
        ini.WriteString("B", "b", "v");
        ini.WriteString("D", "d", "w");
        QCOMPARE(ini.Bytes(), QByteArray("[A]\r\n"
                                         "x=10\r\n"
                                         "just text\r\n"
                                         "y=2\r\n"
                                         "new=4\r\n"
                                         "newer=5\r\n"
                                         "; closing comment\r\n"
                                         "\r\n"
                                         "[B]\r\n"
                                         "b=v\r\n"
                                         "\r\n"
                                         "[C]\r\n"
                                         "z=3\r\n"
                                         "[D]\r\n"
                                         "d=w\r\n"));
    }

    void integers_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("value");
        const int def = -77;
        QTest::newRow("decimal") << QByteArray("12") << 12;
        QTest::newRow("minus") << QByteArray("-5") << -5;
        QTest::newRow("plus") << QByteArray("+7") << 7;
        QTest::newRow("padded") << QByteArray("  42 ") << 42;
        QTest::newRow("quoted") << QByteArray("\"8\"") << 8;
        QTest::newRow("max") << QByteArray("2147483647") << 2147483647;
        QTest::newRow("min") << QByteArray("-2147483648") << int(-2147483648LL);
        QTest::newRow("over 32 bits") << QByteArray("2147483648") << def;
        QTest::newRow("dollar hex") << QByteArray("$FF") << 255;
        QTest::newRow("all bits") << QByteArray("$FFFFFFFF") << -1;
        QTest::newRow("0x") << QByteArray("0x10") << 16;
        QTest::newRow("0X lower digits") << QByteArray("0X1f") << 31;
        QTest::newRow("nine hex digits") << QByteArray("$123456789") << def;
        QTest::newRow("dollar alone") << QByteArray("$") << def;
        QTest::newRow("sign before hex") << QByteArray("-$1") << def;
        QTest::newRow("trailing letter") << QByteArray("12a") << def;
        QTest::newRow("fraction") << QByteArray("1.5") << def;
        QTest::newRow("sign alone") << QByteArray("-") << def;
        QTest::newRow("empty") << QByteArray("") << def;
    }
    void integers() {
        QFETCH(QByteArray, stored);
        QFETCH(int, value);
        TProfileIni ini = TProfileIni::FromBytes("[S]\r\nK=" + stored + "\r\n");
        QCOMPARE(ini.ReadInteger("S", "K", -77), value);
        QCOMPARE(ini.ReadInteger("S", "missing", -77), -77);
        QCOMPARE(ini.ReadInteger("none", "K", -77), -77);
        // A switch is true for any integer but 0 and takes its default for
        // anything else.
        QCOMPARE(ini.ReadBool("S", "K", true), value == -77 ? true : value != 0);
        QCOMPARE(ini.ReadBool("S", "K", false), value == -77 ? false : value != 0);
    }

    void switchesAndColours() {
        TProfileIni ini = TProfileIni::FromBytes({});
        ini.WriteBool("S", "On", true);
        ini.WriteBool("S", "Off", false);
        ini.WriteInteger("S", "Colour", int32_t(0x80000005));
        QCOMPARE(ini.Bytes(), QByteArray("[S]\r\nOn=1\r\nOff=0\r\nColour=-2147483643\r\n"));
    }

    void highestIndex() {
        TProfileIni ini = TProfileIni::FromBytes("[S]\r\nBox0=a\r\nbox7=b\r\nBox03=c\r\n"
                                                 "Boxer9=d\r\nName12=e\r\n[T]\r\n");
        QCOMPARE(ini.HighestIndex("S", {"Box"}), 7);
        QCOMPARE(ini.HighestIndex("S", {"Box", "Name"}), 12);
        QCOMPARE(ini.HighestIndex("T", {"Box"}), -1);
        QCOMPARE(ini.HighestIndex("U", {"Box"}), -1);
        QCOMPARE(ini.KeyCount("S"), 5);
        QCOMPARE(ini.KeyCount("T"), 0);
        QCOMPARE(ini.KeyCount("U"), 0);
        // Keys written count too; a key rewritten is no new one.
        ini.WriteString("S", "Box9", "f");
        ini.WriteString("S", "BOX0", "g");
        ini.WriteString("U", "Name3", "h");
        QCOMPARE(ini.HighestIndex("S", {"Box"}), 9);
        QCOMPARE(ini.KeyCount("S"), 6);
        QCOMPARE(ini.HighestIndex("U", {"Box", "Name"}), 3);
        QCOMPARE(ini.KeyCount("U"), 1);

        // Only canonical decimal within 32 bits counts.
        TProfileIni edges = TProfileIni::FromBytes("[S]\r\nBox2147483648=a\r\nBox+5=b\r\n"
                                                   "Box-9=c\r\nBox12345678901=d\r\nBox 8=e\r\n"
                                                   "Box00=f\r\nBox0=g\r\n");
        QCOMPARE(edges.HighestIndex("S", {"Box"}), 0);
        QCOMPARE(TProfileIni::FromBytes("[S]\r\nBox2147483647=a\r\n").HighestIndex("S", {"box"}),
                 2147483647);
    }

    // A file that is missing reads empty.
    void missingFileReadsEmpty() {
        TProfileIni missing(Path("missing.ini"));
        QVERIFY(!missing.SectionExists("S"));
        QVERIFY(missing.Bytes().isEmpty());
    }

    // A file with NUL bytes is no INI file; a sound one over 16 MB is refused
    // as too large, which the message says.
    void refusedFiles_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("message");
        QTest::newRow("NUL byte") << QByteArray("K=1\0\r\n", 6) << qint64(11)
                                  << QStringLiteral("не является INI-файлом.");
        QTest::newRow("over 16 MB")
            << QByteArray("Genre1=Комедия\r\n") << TProfileIni::MaxFileSize + 1
            << QStringLiteral("слишком велик для INI-файла (больше 16 МБ).");
    }
    void refusedFiles() {
        QFETCH(QByteArray, line);
        QFETCH(qint64, size);
        QFETCH(QString, message);
        const QString name = Path("refused.ini");
        QByteArray bytes = "[S]\r\n";
        while (bytes.size() < size)
            bytes += line;
        bytes.truncate(size);
        WriteFile(name, bytes);
        try {
            TProfileIni refused(name);
            QFAIL("the file was taken");
        } catch (const ENotIniFile& e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("Файл %1 ").arg(QDir::toNativeSeparators(name)) + message);
        }
        // The same bytes in memory are refused too when too large.
        if (size > TProfileIni::MaxFileSize)
            QVERIFY_THROWS_EXCEPTION(ENotIniFile, TProfileIni::FromBytes(bytes, name));
    }

    // One write through a temporary file in the folder, renamed over the
    // file with its permissions; a write that fails leaves the old file and
    // no temporary one.
    void updateFile() {
        const QString name = Path("update.ini");
        WriteFile(name, "[S]\r\nK=1\r\n");
        QVERIFY(QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup));
        TProfileIni ini(name);
        ini.WriteInteger("S", "K", 2);
        ini.UpdateFile();
        QCOMPARE(ReadFile(name), QByteArray("[S]\r\nK=2\r\n"));
        QCOMPARE(QFile::permissions(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser |
                                               QFileDevice::ReadGroup);

        for (int step = 1; step <= 4; ++step) {
            ini.WriteInteger("S", "K", 100 + step);
            FileLayer::FailAt(step);
            QVERIFY_THROWS_EXCEPTION(EStreamError, ini.UpdateFile());
            FileLayer::FailAt(0);
            QCOMPARE(ReadFile(name), QByteArray("[S]\r\nK=2\r\n"));
            QCOMPARE(QDir(m_dir.path()).entryList({".update.ini.*"}, QDir::Hidden | QDir::Files),
                     QStringList());
        }

        // A read-only file is refused whoever runs the program, root too.
        QVERIFY(QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::ReadUser));
        QVERIFY_THROWS_EXCEPTION(EWriteError, ini.UpdateFile());
        QCOMPARE(ReadFile(name), QByteArray("[S]\r\nK=2\r\n"));
    }
};

QTEST_MAIN(TestProfileIni)
#include "tst_profileini.moc"
