/*
 * Pins, through data-driven Qt Test cases, the observable behaviour of the MyUtils text and number
 * conversions: version strings, line splitting, padding, digit grouping, middle abbreviation, time
 * strings, resolutions, FourCC codes, caption tags and font and line styles. Each `_data` slot
 * fills a row table that Qt Test feeds row by row to the slot of the same name, which fetches the
 * columns with QFETCH. Rows marked `raises` expect an EConvertError instead of a value.
 */
#include "base/Errors.h"
#include "base/MyUtils.h"

#include <QtTest>

class TestMyUtils : public QObject {
    Q_OBJECT
private slots:
    void versionToStr_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("text");
        // The three hex digits give the "major.minor" part and the last hex digit becomes a
        // lowercase letter, so 0x306C renders as "3.06c".
        QTest::newRow("current") << 0x306C << "3.06c";
        QTest::newRow("305b") << 0x305B << "3.05b";
        QTest::newRow("304a") << 0x304A << "3.04a";
    }
    void versionToStr() {
        QFETCH(int, version);
        QFETCH(QString, text);
        QCOMPARE(VersionToStr(version), text);
    }

    void textHelpers() {
        QCOMPARE(SplitToLines("a;b;c", ";"), QStringLiteral("a\r\nb\r\nc"));
        // Empty parts at either end are dropped while inner empty ones stay as blank lines, and
        // lines are joined with CRLF.
        QCOMPARE(SplitToLines("a;b;", ";"), QStringLiteral("a\r\nb"));
        QCOMPARE(SplitToLines(";a;;b", ";"), QStringLiteral("a\r\n\r\nb"));
        QCOMPARE(SplitToLines("abc", ";"), QStringLiteral("abc"));
        // PadRight left-pads with spaces to the width and never truncates longer input.
        QCOMPARE(PadRight("7", 3), QStringLiteral("  7"));
        QCOMPARE(PadRight("1234", 3), QStringLiteral("1234"));
        QCOMPARE(PadZero2("5"), QStringLiteral("05"));
        QCOMPARE(PadZero2("15"), QStringLiteral("15"));
        QCOMPARE(GroupDigits(999, "."), QStringLiteral("999"));
        QCOMPARE(GroupDigits(1000, ","), QStringLiteral("1,000"));
        QCOMPARE(GroupDigits(1234567, "."), QStringLiteral("1.234.567"));
        // The full unsigned 32-bit range must group without overflow.
        QCOMPARE(GroupDigits(4294967295u, " "), QStringLiteral("4 294 967 295"));
        const QString thirty = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
        // Keeps the first 5 characters, inserts " ... ", then the last 25 - 5 = 20 characters.
        QCOMPARE(AbbreviateMiddle(thirty, 25, 5, "."),
                 QStringLiteral("abcde ... ") + thirty.right(20));
        QCOMPARE(AbbreviateMiddle("short", 25, 5, "."), QStringLiteral("short"));
    }

    void secondsToTimeStr_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("hours") << qint64(3725) << "1:02:05";
        // Minutes get two digits only when there is an hour part: 125 s gives "0:2:05", while 3725
        // s gives "1:02:05".
        QTest::newRow("minutes") << qint64(125) << "0:2:05";
        QTest::newRow("zero") << qint64(0) << "0:0:00";
        QTest::newRow("negative") << qint64(-3725) << "-1:02:05";
        QTest::newRow("many hours") << qint64(360000) << "100:00:00";
    }
    void secondsToTimeStr() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(SecondsToTimeStr(seconds), text);
    }

    void timeStrToSeconds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("raises");
        // Parts are read from the right as seconds, minutes and hours, so "1:30" is 90 seconds.
        QTest::newRow("m:s") << "1:30" << qint64(90) << false;
        QTest::newRow("negative") << "-0:45" << qint64(-45) << false;
        QTest::newRow("h:m:s") << "2:00:00" << qint64(7200) << false;
        // A single trailing colon is tolerated and gives the same value as without it.
        QTest::newRow("trailing colon") << "1:30:" << qint64(90) << false;
        QTest::newRow("empty") << "" << qint64(0) << false;
        QTest::newRow("seconds only") << "75" << qint64(75) << false;
        // Only the last three parts count: "9:1:0:5" becomes 1 h 0 min 5 s = 3605.
        QTest::newRow("extra parts ignored") << "9:1:0:5" << qint64(3605) << false;
        QTest::newRow("round trip") << SecondsToTimeStr(3725) << qint64(3725) << false;
        QTest::newRow("empty part") << "1::5" << qint64(0) << true;
        QTest::newRow("letters") << "1:x" << qint64(0) << true;
        QTest::newRow("largest part") << "2147483647" << qint64(2147483647) << false;
        // Each part must fit a 32-bit int, but the hour product is taken in 64 bits.
        QTest::newRow("hours beyond 32 bits")
            << "2147483647:0:0" << qint64(2147483647) * 3600 << false;
        QTest::newRow("part beyond 32 bits") << "2147483648" << qint64(0) << true;
        QTest::newRow("minutes beyond 32 bits") << "1:4294967296:0" << qint64(0) << true;
    }
    void timeStrToSeconds() {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        QFETCH(bool, raises);
        if (raises) {
            QVERIFY_THROWS_EXCEPTION(EConvertError, TimeStrToSeconds(text));
            return;
        }
        QCOMPARE(TimeStrToSeconds(text), seconds);
    }

    void resolution() {
        // Width times 65536 plus height: 640 * 65536 + 480 = 41943520.
        QCOMPARE(StrToResolution("640x480"), qint64(41943520));
        // Typed values beyond 16 bits do not wrap.
        QCOMPARE(StrToResolution("65536x0"), qint64(4294967296));
        QCOMPARE(StrToResolution("32768x0"), qint64(2147483648));
        // Height is not masked to 16 bits, so it overlaps the width part.
        QCOMPARE(StrToResolution("0x65536"), qint64(65536));
        QCOMPARE(StrToResolution("-1x0"), qint64(-65536));
        QCOMPARE(ResolutionToStr(41943520), QStringLiteral("640x480"));
        // Only a lowercase 'x' with no spaces around it is accepted, and both numbers are
        // required.
        QVERIFY_THROWS_EXCEPTION(EConvertError, StrToResolution("640X480"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, StrToResolution("640 x480"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, StrToResolution("x480"));
    }

    void fourCC() {
        // The first character goes to the lowest byte, so "DIVX" gives 'D' = 0x44 in the low byte.
        QCOMPARE(StrToFourCC("DIVX"), int32_t(0x58564944));
        QCOMPARE(FourCCToStr(0x58564944, '.'), QStringLiteral("DIVX"));
        QCOMPARE(StrToFourCC("ab"), int32_t(0x6261));
        // A zero byte is shown as the placeholder character.
        QCOMPARE(FourCCToStr(0x31007661, '.'), QStringLiteral("av.1"));
        QCOMPARE(FourCCToStr(0x20202020, '.'), QStringLiteral("    "));
    }

    void gradientCaptionTag_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("gradient");
        QTest::addColumn<int>("result");
        // The expected results cover out-of-range tags 0 and 7 as well.
        QTest::newRow("4 plain") << 4 << false << 4;
        QTest::newRow("4 gradient") << 4 << true << 2;
        QTest::newRow("3 gradient") << 3 << true << 1;
        QTest::newRow("1 plain") << 1 << false << 3;
        QTest::newRow("2 plain") << 2 << false << 4;
        QTest::newRow("0") << 0 << false << 1;
        QTest::newRow("7") << 7 << true << 1;
    }
    void gradientCaptionTag() {
        QFETCH(int, tag);
        QFETCH(bool, gradient);
        QFETCH(int, result);
        QCOMPARE(GradientCaptionTag(tag, gradient), result);
    }

    void fontAndLineStyles() {
        TFontStyles s;
        s.Bold = s.Italic = s.Underline = s.StrikeOut = true;
        // With all four styles set, the stored byte is 3.
        QCOMPARE(FontStyleToByte(s), uint8_t(3));
        const TFontStyles back = ByteToFontStyle(0xFE);
        QVERIFY(!back.Bold && back.Italic && !back.Underline);
        QCOMPARE(LineStyleToPenStyle(3), Qt::DashDotLine);
        // Styles outside the mapped range, including negative ones, fall back to Qt::NoPen.
        QCOMPARE(LineStyleToPenStyle(5), Qt::NoPen);
        QCOMPARE(LineStyleToPenStyle(-1), Qt::NoPen);
    }
};

// Uses a QCoreApplication main, so the tests need no GUI.
QTEST_GUILESS_MAIN(TestMyUtils)
#include "tst_myutils.moc"
