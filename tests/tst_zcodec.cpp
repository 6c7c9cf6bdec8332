/*
 * Checks the zlib block helpers: CompressBlock produces a zlib stream followed by a four-byte
 * little-endian length of the original data, and DecompressBlock reverses it. Decoding must
 * survive a wrong trailer, since the trailer only sizes the first buffer, but damaged streams must
 * raise EZDecompressionError with a set message. DecompressBuf works on a stream without the
 * trailer and can be given an output limit that it must refuse to exceed.
 */
#include "base/ZCodec.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

namespace {
// Reads the last four bytes as a little-endian int32, the stored original length.
int32_t Trailer(const QByteArray& block) {
    return qFromLittleEndian<int32_t>(block.constData() + block.size() - 4);
}
QByteArray Noise(int n) {
    QByteArray b(n, Qt::Uninitialized);
    // A fixed seed makes the noise the same on every run, and random bytes give data that barely
    // compresses.
    QRandomGenerator gen(42);
    for (auto& c : b)
        c = char(gen.bounded(256));
    return b;
}
} // namespace

class TestZCodec : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("<html>Фильм</html>").repeated(50);
        QTest::newRow("noise 100000") << Noise(100000);
        QTest::newRow("zeros 1 MB") << QByteArray(1 << 20, '\0');
    }
    void roundTrip() {
        QFETCH(QByteArray, data);
        const QByteArray block = CompressBlock(data);
        QCOMPARE(Trailer(block), int32_t(data.size()));
        QCOMPARE(quint8(block[0]), quint8(0x78)); // a zlib header, window 15
        QCOMPARE(DecompressBlock(block), data);
    }
    void emptyInputIsEmptyStreamAndZeroTrailer() {
        const QByteArray block = CompressBlock(QByteArray());
        // An empty input still yields a complete zlib stream in front of a trailer holding 0.
        QCOMPARE(block.right(4), QByteArray(4, '\0'));
        QVERIFY(block.size() > 4);
    }
    void understatedTrailerStillGivesAllData() {
        const QByteArray data = QByteArray("abcdefgh").repeated(5000);
        QByteArray block = CompressBlock(data);
        // Replaces the stored length of 40000 with 10; all 40000 bytes must still come back.
        qToLittleEndian<int32_t>(10, block.data() + block.size() - 4);
        QCOMPARE(DecompressBlock(block), data);
    }
    void damagedBlocks_data() {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("message");
        const QByteArray good = CompressBlock(QByteArray("hello world, hello film").repeated(20));
        QByteArray flipped = good;
        // Byte 2 is the first byte after the two-byte zlib header, so this damages the compressed
        // data itself.
        flipped[2] = char(flipped[2] ^ 0x55);
        QByteArray badHeader = good;
        // 0x11 is not a valid zlib header byte, so decoding fails at once.
        badHeader[0] = 0x11;
        QByteArray absurd = good;
        qToLittleEndian<int32_t>(0x7FFFFFFF, absurd.data() + absurd.size() - 4);
        QByteArray negative = good;
        qToLittleEndian<int32_t>(-100, negative.data() + negative.size() - 4);
        QTest::newRow("flipped deflate byte") << flipped << "data error";
        QTest::newRow("not zlib") << badHeader << "data error";
        // Half a stream ends early and is reported as a buffer error, not a data error.
        QTest::newRow("truncated") << good.left(good.size() / 2) << "buffer error";
        // Two bytes cannot even hold the four-byte trailer.
        QTest::newRow("too short for a trailer") << QByteArray("ab") << "buffer error";
        // An empty message marks rows that must still decode fully.
        QTest::newRow("absurd trailer") << absurd << QString();
        QTest::newRow("negative trailer") << negative << QString();
    }
    void damagedBlocks() {
        QFETCH(QByteArray, block);
        QFETCH(QString, message);
        if (message.isEmpty()) {
            // A wrong trailer only sizes the first buffer; the data still unpacks.
            QCOMPARE(DecompressBlock(block), QByteArray("hello world, hello film").repeated(20));
            return;
        }
        try {
            DecompressBlock(block);
            QFAIL("no error raised");
        } catch (const EZDecompressionError& e) {
            QCOMPARE(e.Message(), message);
        }
    }
    void decompressBufSaysError() {
        const QByteArray data = QByteArray("old description").repeated(30);
        QByteArray block = CompressBlock(data);
        // Drops the trailer, leaving the bare zlib stream that DecompressBuf takes.
        block.chop(4);
        QCOMPARE(DecompressBuf(block), data);
        // Damaging byte 3 makes DecompressBuf fail with the message "error".
        block[3] = char(block[3] ^ 0xFF);
        try {
            DecompressBuf(block);
            QFAIL("no error raised");
        } catch (const EZDecompressionError& e) {
            QCOMPARE(e.Message(), QStringLiteral("error"));
        }
    }

    // A block that unpacks to more than the caller allows is refused, not
    // unpacked into memory; one of exactly that size unpacks.
    void decompressBufLimit() {
        const QByteArray data(100000, 'x');
        const QByteArray block = CompressBlock(data);
        // A limit equal to the output size passes; the block still carries its trailer here, and
        // the data comes back intact.
        QCOMPARE(DecompressBuf(block, 0, data.size()), data);
        // One byte under the needed size is enough to refuse.
        QVERIFY_THROWS_EXCEPTION(EZDecompressionError, DecompressBuf(block, 0, data.size() - 1));
        // A large second argument does not lift the 4096-byte limit.
        QVERIFY_THROWS_EXCEPTION(EZDecompressionError, DecompressBuf(block, 500000, 4096));
    }
};

QTEST_GUILESS_MAIN(TestZCodec)
#include "tst_zcodec.moc"
