/*
 * Tests the TConfig store, which reads values by section and key without regard to letter case,
 * saves them as a byte block at a given stream position and loads such a block back. A saved block
 * starts with a 32-bit section count. Then, for each section, it holds a length-prefixed
 * upper-case name and the absolute position of that section's data. Each section's data is a key
 * count followed by each key's name, one-byte type code and value. Bytes from ByteFixture builds
 * the expected blocks, OneKeyStream and Save wrap the common one-key layout and a save into
 * memory, and init and cleanup pin Clock so values stamped with the current time compare equal.
 */
#include "ByteFixture.h"
#include "base/ConfigClass.h"
#include "base/DateTime.h"
#include "base/Errors.h"
#include "base/MyFileStream.h"
#include "base/Win1251.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <functional>

namespace {

// The bytes of a store with one section S holding one key K, saved at P.
QByteArray OneKeyStream(qint64 p, uint8_t kind, const QByteArray& value) {
    Bytes x;
    // The data position skips the four-byte section count, the two bytes of the name S (length
    // byte and letter) and the four-byte position itself, so with p = 5 the key count starts at
    // 15.
    x.i32(1).name("S").i32(int32_t(p + 4 + 2 + 4)).i32(1).name("K").u8(kind).raw(value);
    return x.b;
}

// Seeds the memory stream with prefix so a save at position leaves those bytes ahead of the block,
// then returns everything the stream holds, prefix included.
QByteArray Save(TConfig& config, qint64 position = 0, const QByteArray& prefix = {}) {
    TMemoryStream stream(prefix);
    config.SaveToStream(stream, position);
    return stream.Data();
}

// The moment the clock is pinned to, so any double that a read returns as the current date-time is
// predictable.
const QDateTime kClock(QDate(2021, 6, 1), QTime(12, 0));

} // namespace

class TestConfig : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, and cleanup hands the clock back after it, so a test that
    // moves the clock cannot affect the next one.
    void init() { Clock::SetFixedNow(kClock); }
    void cleanup() { Clock::SetFixedNow(std::nullopt); }

    void emptyStoreIsFourZeroBytes() {
        TConfig config;
        TMemoryStream stream(QByteArray("abcdefgh"));
        // Saving at 2 overwrites bytes 2 to 5 with the zero section count and leaves the rest, so
        // "ab" and "gh" survive and the position stops right after the four bytes.
        config.SaveToStream(stream, 2);
        QCOMPARE(stream.Data(), QByteArray("ab\0\0\0\0gh", 8));
        QCOMPARE(stream.Position(), qint64(6));
    }

    void savedLayoutAtPosition() {
        TConfig config;
        config.WriteInteger("Films", "NewDays", 7);
        const QByteArray prefix(10, 'x');
        TMemoryStream stream(prefix);
        config.SaveToStream(stream, 10);
        Bytes expected;
        // Section data lies at 10 + 14: the four-byte count, the length byte and five letters of
        // FILMS, and the four-byte position. Both names come out upper-cased, and type 3 carries a
        // 32-bit integer.
        expected.raw(prefix).i32(1).name("FILMS").i32(10 + 14).i32(1).name("NEWDAYS").u8(3).i32(7);
        QCOMPARE(stream.Data(), expected.b);
        // The caller continues right after the data (the docking layout).
        QCOMPARE(stream.Position(), stream.Size());
    }

    // Each type against its hand-made stream form: the save gives the bytes,
    // loading the bytes gives the value, and saving that load gives the bytes.
    void everyTypeRoundTrip_data() {
        // Type codes used in the rows: 0 string, 1 byte, 2 word, 3 integer, 4 bool, 5 double, 6
        // binary. Strings and binary blocks carry a 32-bit length ahead of their bytes, and
        // strings are stored in Win1251.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::function<void(TConfig&)>>("write");
        QTest::addColumn<std::function<bool(const TConfig&)>>("check");

        QTest::newRow("string") << 0 << Bytes().i32(11).raw(Win1251::Encode("Фильмы 2001")).b
                                << std::function<void(TConfig&)>(
                                       [](TConfig& c) { c.WriteString("S", "K", "Фильмы 2001"); })
                                << std::function<bool(const TConfig&)>([](const TConfig& c) {
                                       // Reading with lower-case s and k finds the key written as
                                       // S and K.
                                       return c.ReadString("s", "k", "-") == "Фильмы 2001";
                                   });
        QTest::newRow("empty string")
            << 0 << Bytes().i32(0).b
            << std::function<void(TConfig&)>([](TConfig& c) { c.WriteString("S", "K", ""); })
            << std::function<bool(const TConfig&)>(
                   [](const TConfig& c) { return c.ReadString("S", "K", "-").isEmpty(); });
        // Every byte value a string can hold, loaded and saved unchanged.
        QByteArray everyByte(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            everyByte[i] = char(i);
        // Decoding all 256 byte values through Win1251 gives the string whose save must reproduce
        // those bytes one for one.
        const QString everyChar = Win1251::Decode(everyByte);
        QTest::newRow("every byte in a string")
            << 0 << Bytes().i32(256).raw(everyByte).b
            << std::function<void(TConfig&)>(
                   [everyChar](TConfig& c) { c.WriteString("S", "K", everyChar); })
            << std::function<bool(const TConfig&)>([everyChar](const TConfig& c) {
                   return c.ReadString("S", "K", "-") == everyChar;
               });
        // A character the code page lacks is saved, and reads, as "?"; a
        // character outside the basic plane takes two.
        QTest::newRow("text the code page lacks")
            << 0 << Bytes().i32(5).raw("a???b").b << std::function<void(TConfig&)>([](TConfig& c) {
                   // U+1F600 is a surrogate pair in QString, so it gives two of the three question
                   // marks and the saved string is five bytes long.
                   c.WriteString("S", "K", QStringLiteral("a\u4E2D\U0001F600b"));
               })
            << std::function<bool(const TConfig&)>(
                   [](const TConfig& c) { return c.ReadString("S", "K", "-") == "a???b"; });
        QTest::newRow("byte") << 1 << Bytes().u8(200).b
                              << std::function<void(TConfig&)>(
                                     [](TConfig& c) { c.WriteByte("S", "K", 200); })
                              << std::function<bool(const TConfig&)>([](const TConfig& c) {
                                     return c.ReadByte("S", "K", 1) == 200;
                                 });
        QTest::newRow("word") << 2 << Bytes().u16(0xBEEF).b
                              << std::function<void(TConfig&)>(
                                     [](TConfig& c) { c.WriteWord("S", "K", 0xBEEF); })
                              << std::function<bool(const TConfig&)>([](const TConfig& c) {
                                     return c.ReadWord("S", "K", 1) == 0xBEEF;
                                 });
        QTest::newRow("negative integer")
            << 3 << Bytes().i32(-123456).b
            << std::function<void(TConfig&)>([](TConfig& c) { c.WriteInteger("S", "K", -123456); })
            << std::function<bool(const TConfig&)>(
                   [](const TConfig& c) { return c.ReadInteger("S", "K", 1) == -123456; });
        QTest::newRow("true") << 4 << Bytes().u8(1).b
                              << std::function<void(TConfig&)>(
                                     [](TConfig& c) { c.WriteBool("S", "K", true); })
                              << std::function<bool(const TConfig&)>(
                                     [](const TConfig& c) { return c.ReadBool("S", "K", false); });
        QTest::newRow("false") << 4 << Bytes().u8(0).b
                               << std::function<void(TConfig&)>(
                                      [](TConfig& c) { c.WriteBool("S", "K", false); })
                               << std::function<bool(const TConfig&)>(
                                      [](const TConfig& c) { return !c.ReadBool("S", "K", true); });
        QTest::newRow("double") << 5 << Bytes().f64(44197.75).b
                                << std::function<void(TConfig&)>(
                                       [](TConfig& c) { c.WriteFloat("S", "K", 44197.75); })
                                << std::function<bool(const TConfig&)>([](const TConfig& c) {
                                       return c.ReadFloat("S", "K", 0) == 44197.75;
                                   });
        const QByteArray block("\x00\x01\xFF\x7F"
                               "abc",
                               7);
        QTest::newRow("binary") << 6 << Bytes().i32(7).raw(block).b
                                << std::function<void(TConfig&)>([block](TConfig& c) {
                                       c.WriteBinary("S", "K", block.constData(), 7);
                                   })
                                << std::function<bool(const TConfig&)>([block](const TConfig& c) {
                                       return c.ReadBinary("S", "K") == block;
                                   });
        QTest::newRow("empty binary")
            << 6 << Bytes().i32(0).b
            << std::function<void(TConfig&)>([](TConfig& c) { c.WriteBinary("S", "K", "x", 0); })
            << std::function<bool(const TConfig&)>([](const TConfig& c) {
                   // A zero-length write still creates the section, so FindSection must succeed.
                   return c.ReadBinary("S", "K").isEmpty() && c.FindSection("S");
               });
    }
    void everyTypeRoundTrip() {
        QFETCH(int, kind);
        QFETCH(QByteArray, value);
        QFETCH(std::function<void(TConfig&)>, write);
        QFETCH(std::function<bool(const TConfig&)>, check);
        // With p = 5 the five-byte prefix fills exactly the bytes before the block.
        const qint64 p = 5;
        const QByteArray prefix("12345");
        const QByteArray expected = prefix + OneKeyStream(p, uint8_t(kind), value);

        TConfig written;
        // The check runs on the written store first, then its save at p must match the hand-made
        // bytes.
        write(written);
        QVERIFY(check(written));
        QCOMPARE(Save(written, p, prefix), expected);

        // A fresh store loaded from those bytes must pass the same check and save to the same
        // bytes at the same place.
        TConfig loaded;
        TMemoryStream in(expected);
        loaded.LoadFromStream(in, p);
        QVERIFY(check(loaded));
        QCOMPARE(Save(loaded, p, prefix), expected);
    }

    void namesIgnoreCase_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("looked");
        QTest::addColumn<QString>("stored");
        QTest::newRow("latin") << "NewDays"
                               << "newdays"
                               << "NEWDAYS";
        QTest::newRow("cyrillic") << "Жанры"
                                  << "жАНРЫ"
                                  << "ЖАНРЫ";
        QTest::newRow("yo") << "ёлка"
                            << "ЁЛКА"
                            << "ЁЛКА";
        QTest::newRow("mixed") << "Раздел_1a"
                               << "РАЗДЕЛ_1A"
                               << "РАЗДЕЛ_1A";
        QTest::newRow("ukrainian and serbian") << "її_ґєѕј_ўђ"
                                               << "ЇЇ_ҐЄЅЈ_ЎЂ"
                                               << "ЇЇ_ҐЄЅЈ_ЎЂ";
        QTest::newRow("macedonian") << "ѓќљњћџі"
                                    << "ЃЌЉЊЋЏІ"
                                    << "ЃЌЉЊЋЏІ";
        QTest::newRow("micro sign stays") << "µs"
                                          << "µS"
                                          << "µS";
    }
    void namesIgnoreCase() {
        QFETCH(QString, written);
        QFETCH(QString, looked);
        QFETCH(QString, stored);
        TConfig config;
        // The one name serves as both section and key.
        config.WriteInteger(written, written, 42);
        QCOMPARE(config.ReadInteger(looked, looked, -1), 42);
        // A second write under another case replaces the value, not adds a key.
        config.WriteInteger(looked, looked, 43);
        const QByteArray bytes = Save(config);
        Bytes expected;
        const int n = int(Win1251::Encode(stored).size());
        // Section data starts after the count, the length byte, the n Win1251 bytes of the
        // upper-cased name and the position. The saved value is 43, showing that the second write
        // replaced the first.
        expected.i32(1).name(stored).i32(4 + 1 + n + 4).i32(1).name(stored).u8(3).i32(43);
        QCOMPARE(bytes, expected.b);
        // And after a load.
        TConfig loaded;
        TMemoryStream in(bytes);
        loaded.LoadFromStream(in, 0);
        QCOMPARE(loaded.ReadInteger(written, looked, -1), 43);
        // A key that is not present gives the default even though its section exists.
        QCOMPARE(loaded.ReadInteger(written, "другой", -1), -1);
    }

    void sectionsAndKeysSavedSorted() {
        TConfig config;
        for (const char* s : {"Windows", "Friend", "Films"})
            config.WriteByte(s, "b", 1);
        config.WriteByte("Films", "Жанр", 2);
        config.WriteByte("Films", "Архив", 3);
        Bytes x;
        // The header is 4 + 10 + 11 + 12 = 37 bytes, so FILMS data begins at 37. Its three keys
        // take 4 + 4 + 8 + 7 = 23 bytes, putting FRIEND at 60 and WINDOWS, after FRIEND's 8 bytes,
        // at 68.
        x.i32(3).name("FILMS").i32(37).name("FRIEND").i32(60).name("WINDOWS").i32(68);
        // Keys are saved sorted too: the Latin B comes before the Cyrillic names. Each key is its
        // name, type byte 1 and its value.
        x.i32(3).name("B").u8(1).u8(1).name("АРХИВ").u8(1).u8(3).name("ЖАНР").u8(1).u8(2);
        x.i32(1).name("B").u8(1).u8(1);
        x.i32(1).name("B").u8(1).u8(1);
        QCOMPARE(Save(config), x.b);
    }

    // Many names in random order, among them some the collation sees as equal
    // (signs it ignores, letters it does not tell apart): every one is found
    // again.
    void manyNamesFoundAgain() {
        QStringList names = {"–", "—", "-", "µ", "_x", "x_", "1", "01", "я", "z", "ё", "е"};
        // 7919 leaves 919 modulo 1000, which shares no factor with 1000, so the 400 numbers are
        // distinct and so are the names. For example, i = 1 gives ключ919_b.
        for (int i = 0; i < 400; ++i)
            names << QStringLiteral("ключ%1_%2").arg(i * 7919 % 1000).arg(QChar(u'a' + i % 26));
        // Names of digits and Latin letters only, which are ordered without
        // the collator: prefixes, digits against letters.
        for (const char* plain : {"G1", "G10", "G2", "GA", "g0", "A", "9", "Z9", "ZA", "1A", "10"})
            names << QString::fromLatin1(plain);
        TConfig config;
        for (int i = 0; i < names.size(); ++i)
            config.WriteInteger("S", names[i], i);
        TMemoryStream stream;
        config.SaveToStream(stream, 0);
        // Saved in the collation's order.
        QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        QString previous;
        for (const auto& key : config.FindSection("S")->Keys) {
            const QString name = Win1251::Decode(key.Name.data(), key.Name.size());
            QVERIFY2(previous.isEmpty() || collator.compare(previous, name) <= 0,
                     qPrintable(previous + " before " + name));
            previous = name;
        }
        TConfig loaded;
        loaded.LoadFromStream(stream, 0);
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(config.ReadInteger("S", names[i], -1), i);
            // The loaded store is searched with the lower-case section name and the Win1251
            // upper-cased key, so both case folding and the loaded order are exercised.
            QCOMPARE(loaded.ReadInteger("s", Win1251::UpCase(names[i]), -1), i);
        }
        // Names that collate equal stay separate keys: the count must match all 12 + 400 + 11 =
        // 423 written names.
        QCOMPARE(loaded.FindSection("S")->Keys.size(), size_t(names.size()));
    }

    void readOfAnotherTypeGivesInitialValue() {
        TConfig config;
        config.WriteInteger("S", "Int", 0x1234);
        // A key read as another type gives that type's field as the key holds it, not the default.
        // That is 0 for a byte, empty for a string, and for a double the creation time, here
        // kClock as a date-time number. The default comes back only for a missing key or section.
        QCOMPARE(config.ReadByte("S", "Int", 9), uint8_t(0));
        QCOMPARE(config.ReadString("S", "Int", "def"), QString());
        QCOMPARE(config.ReadFloat("S", "Int", 1.5), QDateTimeToDateTime(kClock));
        QCOMPARE(config.ReadByte("S", "Missing", 9), uint8_t(9));
        QCOMPARE(config.ReadFloat("Missing", "Int", 1.5), 1.5);
        QVERIFY(config.ReadBinary("S", "Missing").isEmpty());

        // Retyping a key saves the last type and its field only; the other
        // fields keep what they held.
        config.WriteString("S", "Int", "x");
        // The saved key carries only type 0 and the one-byte string, yet the integer 0x1234 stays
        // in the store and reads back just below.
        QCOMPARE(Save(config),
                 Bytes().i32(1).name("S").i32(10).i32(1).name("INT").u8(0).i32(1).raw("x").b);
        QCOMPARE(config.ReadInteger("S", "Int", 0), 0x1234);
        config.WriteBinary("S", "Int", "ab", 2);
        config.WriteFloat("S", "Int", 2.5);
        config.WriteInteger("S", "Int", 1);
        QCOMPARE(config.ReadBinary("S", "Int"), QByteArray("ab"));
        QCOMPARE(config.ReadFloat("S", "Int", 0), 2.5);
        QCOMPARE(config.ReadString("S", "Int", "def"), QString("x"));

        // A loaded key of another type keeps the load time as its double.
        TConfig loaded;
        // A type-1 key holding the byte 5.
        TMemoryStream in(OneKeyStream(0, 1, Bytes().u8(5).b));
        // Moving the clock a day on shows that a loaded key's double is stamped at load time, not
        // at the pinned time.
        Clock::SetFixedNow(kClock.addDays(1));
        loaded.LoadFromStream(in, 0);
        QCOMPARE(loaded.ReadFloat("S", "K", 0), QDateTimeToDateTime(kClock.addDays(1)));
        QCOMPARE(loaded.ReadInteger("S", "K", 7), 0);
    }

    void nonZeroBoolByteReadsTrueAndSurvives() {
        // Type 4 with the byte 0xFF: a non-zero byte reads true, and the byte is saved as loaded
        // rather than rewritten as 1.
        const QByteArray bytes = OneKeyStream(0, 4, Bytes().u8(0xFF).b);
        TConfig config;
        TMemoryStream in(bytes);
        config.LoadFromStream(in, 0);
        QVERIFY(config.ReadBool("S", "K", false));
        QCOMPARE(Save(config), bytes);
    }

    void loadReplacesContent() {
        TConfig config;
        config.WriteString("Old", "K", "x");
        config.WriteString("S", "Other", "x");
        TMemoryStream first(OneKeyStream(0, 3, Bytes().i32(1).b));
        // Loading drops every earlier section and key, including keys that sit in a section of the
        // same name as a loaded one.
        config.LoadFromStream(first, 0);
        QVERIFY(!config.FindSection("Old"));
        QCOMPARE(config.ReadString("S", "Other", "gone"), QString("gone"));
        TMemoryStream second(OneKeyStream(0, 3, Bytes().i32(2).b));
        config.LoadFromStream(second, 0);
        QCOMPARE(config.ReadInteger("S", "K", 0), 2);
        config.Clear();
        // After Clear, only the zero section count is saved.
        QCOMPARE(Save(config), QByteArray(4, '\0'));
    }

    void sectionWithoutKeys() {
        Bytes x;
        // The header is 4 + (2 + 4) + (2 + 4) = 16, so A's data is a lone zero key count at 16,
        // and B's starts at 20 with one byte key valued 3.
        x.i32(2).name("A").i32(16).name("B").i32(20).i32(0).i32(1).name("K").u8(1).u8(3);
        TConfig config;
        TMemoryStream in(x.b);
        config.LoadFromStream(in, 0);
        QVERIFY(config.FindSection("a"));
        QCOMPARE(config.FindSection("a")->Keys.size(), size_t(0));
        QCOMPARE(config.ReadByte("B", "K", 0), uint8_t(3));
        // The empty section survives loading and saving unchanged.
        QCOMPARE(Save(config), x.b);
    }

    void repeatedNamesKeepTheFirst() {
        Bytes x; // section A twice (the second's data would give K=2), key K twice
        // A and a fold to one name, and only the first, with data at 16, is kept. Within it the
        // later key k is dropped, so K reads 1 rather than 9 or 2.
        x.i32(2).name("A").i32(16).name("a").i32(34);
        x.i32(2).name("K").u8(3).i32(1).name("k").u8(3).i32(9); // at 16..33
        x.i32(1).name("K").u8(3).i32(2);                        // at 34
        TConfig config;
        TMemoryStream in(x.b);
        config.LoadFromStream(in, 0);
        QCOMPARE(config.ReadInteger("A", "K", 0), 1);
        Bytes saved;
        saved.i32(1).name("A").i32(10).i32(1).name("K").u8(3).i32(1);
        // The save writes only the kept section and key, with its data at 10.
        QCOMPARE(Save(config), saved.b);
    }

    void unknownTypeCodeReadsNothingMore() {
        Bytes x;
        // Key A has type 9, which carries no value, so the very next byte starts key B, of type 1
        // with value 77.
        x.i32(1).name("S").i32(10).i32(2).name("A").u8(9).name("B").u8(1).u8(77);
        TConfig config;
        TMemoryStream in(x.b);
        config.LoadFromStream(in, 0);
        // The key of unknown type still exists and gives the integer field's initial 0 instead of
        // the default 5.
        QCOMPARE(config.ReadInteger("S", "A", 5), 0);
        QCOMPARE(config.ReadByte("S", "B", 0), uint8_t(77));
        // The unknown type code is saved back exactly as loaded.
        QCOMPARE(Save(config), x.b);
    }

    void longNamesAreCutToTheStoredLimit() {
        TConfig config;
        const QString longName(300, QChar(u'я'));
        config.WriteInteger(longName, longName, 5);
        TMemoryStream stream;
        config.SaveToStream(stream, 0);
        // Byte 4 is the first section name's length byte: the 300 letters are cut to 255.
        QCOMPARE(uint8_t(stream.Data()[4]), uint8_t(255));
        TConfig loaded;
        loaded.LoadFromStream(stream, 0);
        // A lookup with the full 300-letter name, upper-cased, still finds the cut key.
        QCOMPARE(loaded.ReadInteger(longName, longName.toUpper(), 0), 5);
    }

    void fileStreamRoundTrip() {
        QTemporaryDir dir;
        const QString file = dir.filePath("block");
        TConfig config;
        config.WriteString("Films", "CodecFileName", "codec.lmp");
        config.WriteBinary("Windows", "W1", QByteArray(24, '\x05'));
        {
            TMyFileStream out(file, TFileMode::Create);
            out.WriteBytes(QByteArray(100, '\0'));
            // The block goes at 100 after a zeroed lead-in, and other bytes follow it. The
            // enclosing braces close the file before it is reopened for reading.
            config.SaveToStream(out, 100);
            out.WriteBytes("tail"); // what follows the block
        }
        TMyFileStream in(file, TFileMode::OpenRead);
        TConfig loaded;
        // Loading from 100 reads only the block and ignores the tail.
        loaded.LoadFromStream(in, 100);
        QCOMPARE(loaded.ReadString("films", "codecfilename", ""), QString("codec.lmp"));
        QCOMPARE(loaded.ReadBinary("WINDOWS", "w1"), QByteArray(24, '\x05'));
    }

    // Damaged streams end in EReadError, quickly and without huge allocations.
    void damagedStreamRaises_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("position");
        // Wraps a one-key stream at position 0 around the given type and raw value bytes.
        const auto key = [](uint8_t kind, const QByteArray& value) {
            return OneKeyStream(0, kind, value);
        };
        QTest::newRow("empty stream") << QByteArray() << qint64(0);
        // A start beyond the data and a negative start must both fail before anything is read.
        QTest::newRow("start past the end") << QByteArray(4, '\0') << qint64(8);
        QTest::newRow("negative start") << QByteArray(4, '\0') << qint64(-4);
        QTest::newRow("huge section count") << Bytes().i32(0x7FFFFFFF).b << qint64(0);
        QTest::newRow("negative section count") << Bytes().i32(-1).b << qint64(0);
        // The name claims 200 bytes where only four follow.
        QTest::newRow("name past the end") << Bytes().i32(1).u8(200).i32(0).b << qint64(0);
        QTest::newRow("section data past the end")
            << Bytes().i32(1).name("S").i32(1000).b << qint64(0);
        // A section position of -8 points before the stream.
        QTest::newRow("negative section position")
            << Bytes().i32(1).name("S").i32(-8).i32(0).b << qint64(0);
        // 0x10000000 keys cannot fit in the bytes that remain, and the row must fail without an
        // allocation for them.
        QTest::newRow("huge key count")
            << Bytes().i32(1).name("S").i32(10).i32(0x10000000).b << qint64(0);
        QTest::newRow("negative key count")
            << Bytes().i32(1).name("S").i32(10).i32(-5).b << qint64(0);
        QTest::newRow("negative string length") << key(0, Bytes().i32(-1).b) << qint64(0);
        // A string length near 2 GB with only three bytes present.
        QTest::newRow("string longer than the stream")
            << key(0, Bytes().i32(0x7FFFFFF0).raw("abc").b) << qint64(0);
        QTest::newRow("negative block size") << key(6, Bytes().i32(-100).b) << qint64(0);
        QTest::newRow("block longer than the stream")
            << key(6, Bytes().i32(1 << 30).raw("abc").b) << qint64(0);
        // Cuts inside a fixed-size value: one byte of a two-byte word, and four bytes of an
        // eight-byte double.
        QTest::newRow("word cut") << key(2, Bytes().u8(1).b) << qint64(0);
        QTest::newRow("double cut") << key(5, Bytes().i32(0).b) << qint64(0);

        // Thousands of sections pointing at one block of thousands of keys:
        // the sound reading would loop millions of times.
        Bytes shared;
        const int sections = 5000, keys = 5000;
        shared.i32(sections);
        // 5000 sections of 7 bytes each (length byte, two name bytes, position) follow the count,
        // so the shared key block starts at 4 + 35000 = 35004.
        const int dataAt = 4 + sections * (1 + 2 + 4);
        for (int i = 0; i < sections; ++i)
            shared.u8(2).u8(uint8_t('A' + i / 256 % 26)).u8(uint8_t(i % 256)).i32(dataAt);
        // The shared block holds 5000 keys of five bytes each: a two-byte name, type 1 and the
        // value 0.
        shared.i32(keys);
        for (int i = 0; i < keys; ++i)
            shared.u8(2).u8(uint8_t('A' + i / 256 % 26)).u8(uint8_t(i % 256)).u8(1).u8(0);
        QTest::newRow("sections sharing their data") << shared.b << qint64(0);
    }
    void damagedStreamRaises() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, position);
        TConfig config;
        TMemoryStream in(bytes);
        QElapsedTimer timer;
        timer.start();
        // Each row must raise EReadError, and the timer holds the load to under five seconds.
        QVERIFY_THROWS_EXCEPTION(EReadError, config.LoadFromStream(in, position));
        QVERIFY(timer.elapsed() < 5000);
    }

    // Every cut of a sound stream is caught, whatever value it ends in.
    void everyTruncationRaises() {
        TConfig config;
        config.WriteString("Строки", "Имя", "Значение");
        config.WriteByte("S", "B", 1);
        config.WriteWord("S", "W", 2);
        config.WriteInteger("S", "I", 3);
        config.WriteBool("S", "L", true);
        config.WriteFloat("S", "F", 4.5);
        config.WriteBinary("Z", "Pix", QByteArray("\1\2\3", 3));
        const QByteArray whole = Save(config);
        // Every prefix, from empty to one byte short, ends inside some field and must fail to
        // load.
        for (int cut = 0; cut < whole.size(); ++cut) {
            TConfig loaded;
            TMemoryStream in(whole.left(cut));
            QVERIFY_THROWS_EXCEPTION(EReadError, loaded.LoadFromStream(in, 0));
        }
        TConfig loaded;
        TMemoryStream in(whole);
        loaded.LoadFromStream(in, 0);
        // The whole block loads and saves back to the same bytes.
        QCOMPARE(Save(loaded), whole);
    }
};

// The store needs no widgets, so the tests run under a core application.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
