/*
 * Checks that TPackedText, which the static assertion pins at 8 bytes, holds any QString without
 * loss and behaves like one. The same data rows feed the round-trip and copy tests. They straddle
 * the lengths 7 and 8 and cover embedded zero bytes, Latin-1, characters above U+00FF, a surrogate
 * pair and a 5000-character string. Each packed value is compared with its source text by
 * conversion, size, emptiness, equality both ways, Win1251 encoding and the bytes WriteStr puts
 * into a memory stream. Further tests cover copies, self-assignment, moves and equality against
 * QString and Latin-1 views.
 */
#include "base/PackedText.h"
#include "base/Stream.h"
#include "base/Win1251.h"

#include <QtTest>

static_assert(sizeof(TPackedText) == 8);

class TestPackedText : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void copiesAreIndependent_data();
    void copiesAreIndependent();
    void moves();
    void equality_data();
    void equality();
};

namespace {

QString Cyrillic() {
    return QStringLiteral("\\Фильмы\\Сталкер (1979).avi");
}

} // namespace

void TestPackedText::roundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("one") << QStringLiteral("A");
    QTest::newRow("codec") << QStringLiteral("XVID");
    QTest::newRow("7 inline") << QStringLiteral("1234567");
    QTest::newRow("8 block") << QStringLiteral("12345678");
    // The zero-byte rows pass an explicit length, because a view measured up to the first zero
    // would be empty.
    QTest::newRow("zero bytes inline") << QString(QLatin1StringView("\0\0AB", 4));
    QTest::newRow("zero bytes block") << QString(QLatin1StringView("\0\0ABCDEFG\0", 10));
    QTest::newRow("latin-1 inline") << QStringLiteral("café\u00ff");
    QTest::newRow("latin-1 block") << QStringLiteral("\\Films\\Amélie (2001).avi");
    QTest::newRow("U+0100 short") << QStringLiteral("a\u0100");
    QTest::newRow("cyrillic short") << QStringLiteral("Диск");
    QTest::newRow("cyrillic long") << Cyrillic();
    QTest::newRow("surrogate pair") << QStringLiteral("a\U0001F3A5b");
    QTest::newRow("long ascii") << QString(5000, QLatin1Char('x'));
}

void TestPackedText::roundTrip() {
    QFETCH(QString, text);
    const TPackedText packed(text);
    QCOMPARE(packed.ToString(), text);
    QCOMPARE(QString(packed), text);
    QCOMPARE(packed.size(), text.size());
    QCOMPARE(packed.isEmpty(), text.isEmpty());
    QVERIFY(packed == text);
    QVERIFY(text == packed);

    // The base file gets the bytes the QString would have given.
    QCOMPARE(Win1251::Encode(packed), Win1251::Encode(text));
    // Writing through the stream must give the same bytes either way, so a base saved from packed
    // values matches one saved from strings.
    TMemoryStream fromPacked, fromString;
    WriteStr(fromPacked, packed);
    WriteStr(fromString, text);
    QCOMPARE(fromPacked.Data(), fromString.Data());

    // Built from Latin-1 bytes, the same text is the same value.
    bool latin1 = true;
    for (QChar c : text)
        latin1 = latin1 && c.unicode() < 0x100;
    if (latin1) {
        const QByteArray bytes = text.toLatin1();
        const TPackedText fromBytes(QLatin1StringView(bytes.constData(), bytes.size()));
        QVERIFY(fromBytes == packed);
        QCOMPARE(fromBytes.ToString(), text);
    }
}

void TestPackedText::copiesAreIndependent_data() {
    // Reuses the round-trip rows, so every length and character kind is also copied and assigned.
    roundTrip_data();
}

void TestPackedText::copiesAreIndependent() {
    QFETCH(QString, text);
    TPackedText original(text);
    TPackedText copy(original);
    TPackedText assigned(QStringLiteral("something else entirely"));
    assigned = original;
    // Overwriting the source after both copies exist checks that neither copy shares its storage.
    original = TPackedText(QStringLiteral("Д"));
    QCOMPARE(copy.ToString(), text);
    QCOMPARE(assigned.ToString(), text);
    QCOMPARE(original.ToString(), QStringLiteral("Д"));

    // Assigning a value to itself through a reference must leave the text intact.
    TPackedText& self = copy;
    copy = self;
    QCOMPARE(copy.ToString(), text);
}

void TestPackedText::moves() {
    TPackedText a(Cyrillic());
    TPackedText b(std::move(a));
    QVERIFY(a.isEmpty()); // NOLINT(bugprone-use-after-move): moved-from is empty
    QCOMPARE(b.ToString(), Cyrillic());

    TPackedText c(QStringLiteral("UDF"));
    c = std::move(b);
    QCOMPARE(c.ToString(), Cyrillic());
    b = TPackedText(); // the moved-from value is usable
    QVERIFY(b.isEmpty());

    // A hundred values make the vector grow several times and move its elements each time; element
    // 73 must still hold its own text afterwards.
    std::vector<TPackedText> many;
    for (int i = 0; i < 100; ++i)
        many.emplace_back(QStringLiteral("file %1.avi").arg(i));
    QCOMPARE(many[73].ToString(), QStringLiteral("file 73.avi"));
    many.clear();
}

void TestPackedText::equality_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("empty and null") << QString() << QStringLiteral("");
    QTest::newRow("inline") << QStringLiteral("CDFS") << QStringLiteral("CDFS");
    QTest::newRow("inline, case") << QStringLiteral("CDFS") << QStringLiteral("cdfs");
    QTest::newRow("inline, prefix") << QStringLiteral("CDF") << QStringLiteral("CDFS");
    QTest::newRow("7 and 8") << QStringLiteral("1234567") << QStringLiteral("12345678");
    QTest::newRow("block") << QStringLiteral("12345678") << QStringLiteral("12345678");
    QTest::newRow("block, last differs")
        << QStringLiteral("12345678") << QStringLiteral("12345679");
    QTest::newRow("wide") << Cyrillic() << Cyrillic();
    QTest::newRow("wide and narrow") << QStringLiteral("ab\u0100") << QStringLiteral("ab\u00ff");
    QTest::newRow("empty and text") << QString() << QStringLiteral("A");
}

void TestPackedText::equality() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    // The expected result is plain QString equality. So a case difference, a prefix or the 7/8
    // length pair all count as different, and a null string and an empty one count as equal.
    const bool same = a == b;
    const TPackedText pa(a), pb(b);
    QCOMPARE(pa == pb, same);
    QCOMPARE(pb == pa, same);
    QCOMPARE(pa == b, same);
    QCOMPARE(pa != b, !same);
    QCOMPARE(pa == QLatin1StringView(b.toLatin1()), a == QString::fromLatin1(b.toLatin1()));
}

QTEST_GUILESS_MAIN(TestPackedText)
#include "tst_packedtext.moc"
