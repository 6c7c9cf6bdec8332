/*
 * Checks the byte forms of the stream layer: length-counted strings, saved and loaded string
 * lists, and file reads and opens. Each test builds the bytes it expects with Int32, writes them
 * to a memory stream or a temporary file, reads them back, and compares the text, the stream
 * position and the end flag. String-list tests also edit a list and check that items, their
 * attached objects and copies stay consistent, including across the 64 KB text-area switch. Each
 * slot builds its own streams and lists, so the tests do not depend on each other's order.
 */
#include "base/Errors.h"
#include "base/MyFileStream.h"
#include "base/StrList.h"
#include "base/Stream.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// Builds the 4-byte little-endian form of V, lowest byte first: Int32(2) gives 02 00 00 00, and
// Int32(-1) gives FF FF FF FF through the unsigned cast.
QByteArray Int32(int32_t v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return b;
}
} // namespace

class TestStreams : public QObject {
    Q_OBJECT
private slots:
    // An empty string is written as a zero count alone, with no text bytes. The four-character
    // title gets a count of 4 and four bytes, so each character takes exactly one byte.
    void writeStrForms() {
        TMemoryStream s;
        WriteStr(s, QString());
        QCOMPARE(s.Data(), QByteArray(4, '\0'));
        TMemoryStream t;
        WriteStr(t, QStringLiteral("Жанр"));
        QCOMPARE(t.Data(), Int32(4) + QByteArray("\xC6\xE0\xED\xF0"));
    }

    void readStr_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("posAfter");
        QTest::addColumn<bool>("endReached");
        const QByteArray big(32768, 'a');
        // Only the two counted bytes are read, so the position is 4 + 2 = 6 and the trailing '!'
        // is left in the stream.
        QTest::newRow("plain") << Int32(2) + QByteArray("ab!") << QByteArray("ab") << qint64(6)
                               << false;
        QTest::newRow("empty") << Int32(0) + QByteArray("x") << QByteArray() << qint64(4) << false;
        // 32768 is the largest length that is still read; the position ends just after the text.
        QTest::newRow("32768 accepted") << Int32(32768) + big << big << qint64(4 + 32768) << false;
        // One byte over the limit reads as empty, and the position stays just after the count
        // instead of jumping over the 32769 bytes.
        QTest::newRow("32769 empty, bytes not skipped")
            << Int32(32769) + QByteArray(40000, 'b') << QByteArray() << qint64(4) << false;
        QTest::newRow("negative empty")
            << Int32(-5) + QByteArray("abcdef") << QByteArray() << qint64(4) << false;
        // A count of 100 with only 3 bytes behind it reads as empty. The position lands at the
        // file's end, 4 + 3 = 7, and the end flag is set.
        QTest::newRow("longer than the file")
            << Int32(100) + QByteArray("abc") << QByteArray() << qint64(7) << true;
        // With only two of the count's four bytes present, nothing is read and the end flag is set
        // at position 2.
        QTest::newRow("truncated count")
            << QByteArray("\x02\x00", 2) << QByteArray() << qint64(2) << true;
    }
    void readStr() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        QFETCH(qint64, posAfter);
        QFETCH(bool, endReached);
        QTemporaryDir dir;
        const QString name = dir.filePath("s.bin");
        {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        TMyFileStream s(name, TFileMode::OpenRead);
        QCOMPARE(ReadStrBytes(s), text);
        QCOMPARE(s.Position(), posAfter);
        QCOMPARE(s.EndReached(), endReached);
    }

    void strListStreamForm() {
        TStrList list;
        list.Add(QString());
        list.Add(QStringLiteral("ab"));
        TMemoryStream s;
        list.SaveToStream(s);
        // The saved form is the item count followed by each item as a count and its bytes: 4 + 4 +
        // 4 + 2 = 14 bytes.
        QCOMPARE(s.Data(), Int32(2) + Int32(0) + Int32(2) + QByteArray("ab"));
        QCOMPARE(s.Data().size(), 14);
        s.SetPosition(0);
        TStrList back;
        // The stale "old" item has to be replaced by the load, not kept, for the comparison with
        // the saved list to hold.
        back.Add(QStringLiteral("old"));
        back.LoadFromStream(s);
        QVERIFY(back == list);
        QCOMPARE(back.Get(1), QStringLiteral("ab"));
    }

    void strListOutOfRange() {
        TStrList list;
        for (const char* t : {"a", "b", "c"})
            list.Add(QString::fromLatin1(t));
        // Reads outside the range give an empty string. Put, Insert and Delete outside the range
        // leave the list as it was.
        QCOMPARE(list.Get(5), QString());
        QCOMPARE(list.Get(-1), QString());
        list.Put(5, QStringLiteral("x"));
        list.Insert(7, QStringLiteral("x"));
        list.Delete(9);
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.ToStringList(), QStringList({"a", "b", "c"}));
        // Shrinking and then growing again does not bring back "b" and "c": the new items come
        // back empty.
        list.SetCount(1);
        list.SetCount(3);
        QCOMPARE(list.ToStringList(), QStringList({"a", "", ""}));
    }

    // The items share one block: every edit keeps the others as they were.
    void strListEdits_data() {
        QTest::addColumn<int>("edit");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("insert first") << 0 << QStringList({"new", "один", "", "три"});
        QTest::newRow("insert in the middle") << 1 << QStringList({"один", "", "new", "три"});
        QTest::newRow("add") << 2 << QStringList({"один", "", "три", "new"});
        QTest::newRow("delete first") << 3 << QStringList({"", "три"});
        QTest::newRow("delete last") << 4 << QStringList({"один", ""});
        QTest::newRow("put the empty one") << 5 << QStringList({"один", "new", "три"});
        QTest::newRow("put empty") << 6 << QStringList({"", "", "три"});
        QTest::newRow("grow") << 7 << QStringList({"один", "", "три", "", ""});
        QTest::newRow("clear") << 8 << QStringList();
    }
    void strListEdits() {
        QFETCH(int, edit);
        QFETCH(QStringList, expected);
        // Each case starts from the same three items, with an empty one in the middle, so every
        // edit moves text on both sides of an empty item.
        TStrList list = TStrList::FromStringList({"один", "", "три"});
        const QString added = QStringLiteral("new");
        switch (edit) {
        case 0:
            list.Insert(0, added);
            break;
        case 1:
            // Inserting at index 2 puts the new item before "три", after the empty one.
            list.Insert(2, added);
            break;
        case 2:
            list.Add(added);
            break;
        case 3:
            list.Delete(0);
            break;
        case 4:
            list.Delete(2);
            break;
        case 5:
            list.Put(1, added);
            break;
        case 6:
            list.Put(0, QString());
            break;
        case 7:
            list.SetCount(5);
            break;
        case 8:
            list.SetCount(0);
            break;
        }
        QCOMPARE(list.ToStringList(), expected);
        QCOMPARE(list.Count(), int(expected.size()));
        QVERIFY(list == TStrList::FromStringList(expected));
        // The edited list must also survive a save and a load, so edits cannot leave the shared
        // block out of step with what is saved.
        TMemoryStream s;
        list.SaveToStream(s);
        s.SetPosition(0);
        TStrList back;
        back.LoadFromStream(s);
        QCOMPARE(back.ToStringList(), expected);
        // In the clear case both sides are read at index 1 with no items, and both give size 0.
        QCOMPARE(back.View(1).size(), list.GetBytes(1).size());
    }

    void strListObjectsFollowTheirItems() {
        int one = 1, two = 2;
        TStrList list;
        list.Add(QStringLiteral("a"));
        list.Add(QStringLiteral("b"));
        list.PutObject(0, &one);
        list.PutObject(1, &two);
        // Objects move with their items, and the inserted item starts with no object.
        list.Insert(0, QStringLiteral("x"));
        QCOMPARE(list.GetObject(0), nullptr);
        QCOMPARE(list.GetObject(1), &one);
        QCOMPARE(list.GetObject(2), &two);
        list.Delete(1);
        QCOMPARE(list.Get(1), QStringLiteral("b"));
        QCOMPARE(list.GetObject(1), &two);
        TStrList copy;
        // Assign copies the object pointers along with the texts.
        copy.Assign(list);
        QCOMPARE(copy.GetObject(1), &two);
        QVERIFY(copy == list);
    }

    // Item ends take 16 bits up to a 65,535-byte text area and 32 bits
    // beyond: items must read back whole on both sides of the switch and
    // when an edit crosses it.
    void strListTextAreaSizes_data() {
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("empty items only") << QList<int>{0, 0, 0};
        QTest::newRow("one item of 65535") << QList<int>{65535};
        QTest::newRow("one item of 65536") << QList<int>{65536};
        QTest::newRow("65535 across items") << QList<int>{0, 30000, 0, 35535, 0};
        QTest::newRow("65536 across items") << QList<int>{30000, 0, 35536, 0};
        QTest::newRow("large") << QList<int>{70000, 1, 200000, 0};
    }

    void strListTextAreaSizes() {
        QFETCH(QList<int>, sizes);
        std::vector<QByteArray> items;
        for (int i = 0; i < sizes.size(); ++i)
            items.push_back(QByteArray(sizes[i], char('a' + i)));
        const std::vector<QByteArrayView> views(items.begin(), items.end());
        TStrList list;
        list.SetItems(views.data(), int(views.size()));
        QCOMPARE(list.GetCount(), int(items.size()));
        for (int i = 0; i < list.GetCount(); ++i)
            QVERIFY(list.View(i) == items[size_t(i)]);
        // Reading one past the last item gives an empty view.
        QVERIFY(list.View(list.GetCount()).isEmpty());

        TMemoryStream s;
        list.SaveToStream(s);
        s.SetPosition(0);
        TStrList back;
        back.LoadFromStream(s);
        QVERIFY(back == list);

        // Grow the last item by one byte and shrink it back: the text area
        // crosses 64 KB for the rows that sit next to it.
        const int last = list.GetCount() - 1;
        // For "one item of 65535" this makes 65536 bytes, and for "65535 across items" the empty
        // last item grows to one byte. Either way the text area crosses the switch, and shrinking
        // it back must restore equality with the list that was saved before.
        list.PutBytes(last, items.back() + 'z');
        QCOMPARE(list.GetBytes(last), items.back() + 'z');
        QVERIFY(!(list == back));
        list.PutBytes(last, items.back());
        QVERIFY(list == back);
        for (int i = 0; i < list.GetCount(); ++i)
            QVERIFY(list.View(i) == items[size_t(i)]);
    }

    void strListCopiesAreIndependent() {
        int one = 1, two = 2;
        TStrList list = TStrList::FromStringList({"один", "", "три"});
        list.PutObject(0, &one);

        TStrList copied(list);
        TStrList assigned;
        assigned = list;
        // Move-constructs from a temporary copy, so the move path is checked alongside copy
        // construction and copy assignment.
        TStrList moved{TStrList(list)};
        for (TStrList* copy : {&copied, &assigned, &moved}) {
            QVERIFY(*copy == list);
            QCOMPARE(copy->GetObject(0), &one);
        }
        // Editing the original and deleting from one copy must leave the other two copies' texts
        // and objects untouched.
        list.Put(0, QStringLiteral("другое"));
        list.PutObject(0, &two);
        copied.Delete(2);
        for (TStrList* copy : {&assigned, &moved}) {
            QCOMPARE(copy->ToStringList(), QStringList({"один", "", "три"}));
            QCOMPARE(copy->GetObject(0), &one);
        }
        QCOMPARE(copied.ToStringList(), QStringList({"один", ""}));
        QCOMPARE(list.ToStringList(), QStringList({"другое", "", "три"}));
        QCOMPARE(list.GetObject(0), &two);

        // Objects do not take part in comparing; self-assignment keeps all.
        TStrList plain = TStrList::FromStringList({"другое", "", "три"});
        QVERIFY(plain == list);
        TStrList& alias = list;
        // Assigning the list to itself through a reference, both with the operator and with
        // Assign, must keep its texts and objects.
        list = alias;
        list.Assign(alias);
        QCOMPARE(list.GetObject(0), &two);
        QCOMPARE(list.Get(0), QStringLiteral("другое"));

        // A list emptied by deleting drops its objects with its last item.
        TStrList single = TStrList::FromStringList({"x"});
        single.PutObject(0, &one);
        single.Delete(0);
        QCOMPARE(single.GetCount(), 0);
        single.Add(QStringLiteral("y"));
        // After the last item is deleted, a newly added item gets no object from the earlier one.
        QCOMPARE(single.GetObject(0), nullptr);
        QVERIFY(single == TStrList::FromStringList({"y"}));
    }

    void strListDamaged_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("endReached");
        // A count far beyond the one item present loads nothing and sets the end flag.
        QTest::newRow("huge count") << Int32(0x7FFFFFFF) + Int32(1) + QByteArray("a") << 0 << true;
        // The second item claims far more bytes than remain. The list still ends with two items,
        // and the end flag is set.
        QTest::newRow("item longer than the rest")
            << Int32(2) + Int32(1) + QByteArray("a") + Int32(0x40000000) + QByteArray(8, 'z') << 2
            << true;
        QTest::newRow("zero count") << Int32(0) << 0 << false;
        // A negative item length reads as an empty item without setting the end flag.
        QTest::newRow("negative length reads empty") << Int32(1) + Int32(-3) << 1 << false;
    }
    void strListDamaged() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, count);
        QFETCH(bool, endReached);
        TMemoryStream s(bytes);
        TStrList list;
        list.LoadFromStream(s);
        QCOMPARE(list.Count(), count);
        QCOMPARE(s.EndReached(), endReached);
    }

    void strListNegativeCountIsListError() {
        // A negative list count throws EListError instead of loading an empty list.
        TMemoryStream s(Int32(-1));
        TStrList list;
        QVERIFY_THROWS_EXCEPTION(EListError, list.LoadFromStream(s));
    }

    void fileStreamReadIsAllOrNothing() {
        QTemporaryDir dir;
        const QString name = dir.filePath("f.bin");
        {
            // The writer is closed at the end of the scope before the same file is reopened for
            // reading.
            TMyFileStream w(name, TFileMode::Create);
            w.WriteBytes(QByteArray("0123456789"));
        }
        TMyFileStream s(name, TFileMode::OpenRead);
        QVERIFY(!s.EndReached());
        s.SetPosition(6);
        char buf[10] = {};
        // Asking for 10 bytes when only 4 remain reads nothing and leaves the buffer untouched,
        // yet the position moves to the end and the end flag is set.
        QCOMPARE(s.Read(buf, 10), qint64(0));
        QCOMPARE(buf[0], '\0');
        QCOMPARE(s.Position(), qint64(10));
        QVERIFY(s.EndReached());
        s.SetPosition(6);
        // Seeking back and asking for exactly what remains reads all four bytes.
        QCOMPARE(s.Read(buf, 4), qint64(4));
        QCOMPARE(QByteArray(buf, 4), QByteArray("6789"));
    }

    void fileStreamOpenErrors() {
        QTemporaryDir dir;
        // Opening a missing file for reading and creating a file in a folder that does not exist
        // throw two different exception types.
        QVERIFY_THROWS_EXCEPTION(EFOpenError,
                                 TMyFileStream(dir.filePath("missing.mvk"), TFileMode::OpenRead));
        QVERIFY_THROWS_EXCEPTION(EFCreateError,
                                 TMyFileStream(dir.filePath("no/such/dir/x"), TFileMode::Create));
    }
};

// Runs the tests without a GUI application, since no test here makes widgets.
QTEST_GUILESS_MAIN(TestStreams)
#include "tst_streams.moc"
