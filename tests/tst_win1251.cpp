/*
 * Checks the Windows-1251 text helpers and the date/time helpers against fixed expectations, using
 * the QtTest framework. Decoding all 256 bytes and encoding them back must give the same bytes,
 * and characters with no byte in the code page become '?'. Upper-casing is checked both as text
 * and as raw bytes, one byte at a time, and the two forms must agree. Date values are day counts
 * with the time of day as a fraction. A fixed clock is set and then cleared within one test, so
 * later tests see the real time.
 */
#include "base/DateTime.h"
#include "base/Errors.h"
#include "base/Win1251.h"

#include <QtTest>

class TestWin1251 : public QObject {
    Q_OBJECT
private slots:
    void allBytesRoundTrip() {
        // Fills the buffer with every byte value in order, so index i of the decoded text is the
        // character for byte i.
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        const QString text = Win1251::Decode(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(Win1251::Encode(text), all);
        // 0x98 is the one byte the code page leaves unassigned; it must decode to the same code
        // point, or the 256-byte round trip would fail.
        QCOMPARE(text[0x98].unicode(), char16_t(0x0098));
        QCOMPARE(text[0xA8], QChar(0x0401));
        QCOMPARE(text[0xC0], QChar(0x0410));
        QCOMPARE(text[0xFF], QChar(0x044F));
        QCOMPARE(text[0xB9], QChar(0x2116));
    }
    void unencodableBecomesQuestionMark() {
        QCOMPARE(Win1251::Encode(QStringLiteral("a\u4e2db")), QByteArray("a?b"));
        QVERIFY(!Win1251::CanEncode(QStringLiteral("\u4e2d")));
        QVERIFY(Win1251::CanEncode(QStringLiteral("Фильм №1")));
    }
    void upCase_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("latin") << "abcXyz"
                               << "ABCXYZ";
        QTest::newRow("cyrillic") << "жанр"
                                  << "ЖАНР";
        QTest::newRow("yo") << "ёлка"
                            << "ЁЛКА";
        QTest::newRow("other cyrillic") << "ђѓљњќћџўјґєѕії"
                                        << "ЂЃЉЊЌЋЏЎЈҐЄЅІЇ";
        // Signs that only look like letters, or have no capital in the code page, must come back
        // unchanged.
        QTest::newRow("signs untouched") << "1_µ№«»"
                                         << "1_µ№«»";
        QTest::newRow("german untouched") << "ä"
                                          << "ä";
    }
    void upCase() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(Win1251::UpCase(in), out);
        // Runs the same row through the byte form, so text upper-casing and byte upper-casing
        // cannot drift apart.
        QCOMPARE(Win1251::UpCase(Win1251::Encode(in)), Win1251::Encode(out));
    }
    // Every byte of the code page: the lower-case letters go to their
    // capitals, every other byte stays, and the text and byte forms agree.
    void upCaseByte_data() {
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        // Lower/upper byte pairs outside the two plain runs; each is its own row, named by the
        // lower byte in hex.
        const int pairs[][2] = {{0xB8, 0xA8}, {0x90, 0x80}, {0x83, 0x81}, {0x9A, 0x8A},
                                {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E}, {0x9F, 0x8F},
                                {0xA2, 0xA1}, {0xBC, 0xA3}, {0xB4, 0xA5}, {0xBA, 0xAA},
                                {0xBE, 0xBD}, {0xB3, 0xB2}, {0xBF, 0xAF}};
        for (const auto& p : pairs)
            QTest::addRow("%02X", p[0]) << p[0] << p[1];
        // Both plain runs sit exactly 32 below their capitals, for example 0xE0 - 32 = 0xC0.
        for (int b = 'a'; b <= 'z'; ++b)
            QTest::addRow("%c", b) << b << b - 32;
        for (int b = 0xE0; b <= 0xFF; ++b)
            QTest::addRow("%02X", b) << b << b - 32;
    }
    void upCaseByte() {
        QFETCH(int, lower);
        QFETCH(int, upper);
        QCOMPARE(int(Win1251::UpCaseByte(uchar(lower))), upper);
        // Upper-casing an already upper-case byte must leave it as it is.
        QCOMPARE(int(Win1251::UpCaseByte(uchar(upper))), upper);
        const QString text = Win1251::Decode(QByteArray(1, char(lower)));
        QCOMPARE(Win1251::UpCase(text), Win1251::Decode(QByteArray(1, char(upper))));
    }
    // Walks every byte not listed as lower case and requires both the byte and text forms to leave
    // it unchanged.
    void upCaseLeavesTheRest() {
        QSet<int> lower;
        for (int b = 'a'; b <= 'z'; ++b)
            lower << b;
        for (int b = 0xE0; b <= 0xFF; ++b)
            lower << b;
        // Must list the same lower bytes as the pair table in upCaseByte_data; a byte missing here
        // would be wrongly expected to stay unchanged.
        for (int b : {0xB8, 0x90, 0x83, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F, 0xA2, 0xBC, 0xB4, 0xBA, 0xBE,
                      0xB3, 0xBF})
            lower << b;
        for (int b = 0; b < 256; ++b) {
            if (lower.contains(b))
                continue;
            QCOMPARE(int(Win1251::UpCaseByte(uchar(b))), b);
            const QString text = Win1251::Decode(QByteArray(1, char(b)));
            QCOMPARE(Win1251::UpCase(text), text);
        }
    }
    void sameText() {
        QVERIFY(Win1251::SameText(QStringLiteral("Ёжик"), QStringLiteral("ёЖИК")));
        QVERIFY(!Win1251::SameText(QStringLiteral("a"), QStringLiteral("b")));
    }
    void dateTimeConversions() {
        // Day zero is 30 Dec 1899, so whole numbers count days from there.
        QCOMPARE(DateTimeToQDateTime(0).date(), QDate(1899, 12, 30));
        // 2.75 is two days past day zero, which is 1 Jan 1900, plus 0.75 × 24 = 18 hours.
        QCOMPARE(DateTimeToQDateTime(2.75), QDateTime(QDate(1900, 1, 1), QTime(18, 0)));
        const QDateTime t(QDate(2024, 3, 5), QTime(13, 7, 9));
        QCOMPARE(DateTimeToQDateTime(QDateTimeToDateTime(t)), t);
        QCOMPARE(DateToStr(EncodeDate(2024, 3, 5)), QStringLiteral("05.03.2024"));
        QCOMPARE(TimeToStr(0.5), QStringLiteral("12:00:00"));
        // Parsing takes day.month.year without leading zeros, rejects dates that do not exist and
        // rejects ISO order, throwing EConvertError.
        QCOMPARE(StrToDate(QStringLiteral("5.3.2024")), EncodeDate(2024, 3, 5));
        QVERIFY_THROWS_EXCEPTION(EConvertError, StrToDate(QStringLiteral("31.02.2024")));
        QVERIFY_THROWS_EXCEPTION(EConvertError, StrToDate(QStringLiteral("2024-03-05")));
    }
    void fixedClock() {
        // While a fixed time is set, both Now and Date return it.
        Clock::SetFixedNow(QDateTime(QDate(2020, 1, 2), QTime(3, 0)));
        QCOMPARE(DateToStr(Now()), QStringLiteral("02.01.2020"));
        QCOMPARE(Date(), EncodeDate(2020, 1, 2));
        // Clearing the fixed time must come before the last check and before any later test, which
        // expects the real clock.
        Clock::SetFixedNow(std::nullopt);
        QVERIFY(Now() > EncodeDate(2020, 1, 2));
    }
};

QTEST_GUILESS_MAIN(TestWin1251)
#include "tst_win1251.moc"
