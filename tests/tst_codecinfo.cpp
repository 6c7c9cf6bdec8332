/*
 * Tests the codec file: a list of codec entries plus bitmap pictures, saved and loaded as one
 * binary file. SampleFile assembles by hand the exact bytes expected for SampleInfos and
 * SamplePictures. Saves are compared with it byte for byte, and loads are checked to rebuild the
 * same lists. Other slots decode pictures for display, and convert bitmaps picked from files into
 * the stored form. They check that damaged or cut files raise EReadError while leaving the
 * caller's lists as they were, and which paths CanWriteCodecFile and SaveBaseCodecFile allow to be
 * written. m_dir is one temporary folder shared by all slots.
 */
#include "ByteFixture.h"
#include "base/CodecInfo.h"
#include "base/Errors.h"
#include "base/Win1251.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A 2 x 2, 8-bit bitmap with a full 256-colour table: the bottom row holds
// the indexes 1, 2 and the top row 3, 4; colour i is (R i/2, G 255-i, B i).
QByteArray Bmp8() {
    Bytes x;
    // The 14-byte file header: "BM", a file size of 54 + 1024 + 8 = 1086, two reserved words, and
    // the offset of the pixel bits, 1078.
    x.raw("BM").i32(54 + 1024 + 8).u16(0).u16(0).i32(54 + 1024);
    // The 40-byte info header: width 2, height 2 (positive, so rows are bottom-up), 1 plane, 8
    // bits per pixel, no compression, 8 bytes of bits, and zero colour counts, so the table holds
    // all 256 colours.
    x.i32(40).i32(2).i32(2).u16(1).u16(8).i32(0).i32(8).i32(0).i32(0).i32(0).i32(0);
    // Table entries are stored as blue, green, red, reserved, so colour 3 is R 1, G 252, B 3, as
    // picturesDecodeForDisplay expects.
    for (int i = 0; i < 256; ++i)
        x.u8(uint8_t(i)).u8(uint8_t(255 - i)).u8(uint8_t(i / 2)).u8(0);
    // Each 2-pixel row is padded to 4 bytes. The first row in the data is the bottom one.
    x.u8(1).u8(2).u8(0).u8(0).u8(3).u8(4).u8(0).u8(0);
    return x.b;
}

// A 2 x 1, 32-bit bitmap whose fourth byte is alpha.
QByteArray Bmp32() {
    Bytes x;
    // No colour table at 32 bits, so the bits start right after the 54 header bytes.
    x.raw("BM").i32(54 + 8).u16(0).u16(0).i32(54);
    x.i32(40).i32(2).i32(1).u16(1).u16(32).i32(0).i32(8).i32(0).i32(0).i32(0).i32(0);
    // Bytes run blue, green, red, alpha, so the first pixel is R 30, G 20, B 10 with alpha 128.
    x.u8(10).u8(20).u8(30).u8(128).u8(0).u8(0).u8(255).u8(255);
    return x.b;
}

// Every text is derived from the name, so entries differ in each field. The Comment carries
// non-Latin text and a CRLF, which storage must keep intact.
TCodecInfoStruc Entry(const QString& name, int32_t id, uint8_t audio, int32_t picture) {
    TCodecInfoStruc e;
    e.Name = name;
    e.FormatTag = "tag " + name;
    e.IANAName = "audio/" + name;
    e.Comment = "Комментарий\r\nвторая строка";
    e.WebAddress = "http://example.org/" + name;
    e.Id = id;
    e.Audio = audio;
    e.PictureIndex = picture;
    return e;
}

// Writes the fields in stored order: five strings, then Id as 32 bits, Audio as one byte and
// PictureIndex as 32 bits. It must match SaveCodecFile's layout, or the fixture comparisons fail.
Bytes& EntryBytes(Bytes& x, const TCodecInfoStruc& e) {
    return x.str(e.Name)
        .str(e.FormatTag)
        .str(e.IANAName)
        .str(e.Comment)
        .str(e.WebAddress)
        .i32(e.Id)
        .u8(e.Audio)
        .i32(e.PictureIndex);
}

TCodecInfoList SampleInfos() {
    // PictureIndex 2 and 0 point into SamplePictures; -1 is used for an entry with no picture.
    return {Entry("DivX", 0x58564944, 0, 2), Entry("МП3", 0x55, 1, 0), Entry("PCM", 1, 1, -1)};
}

TCodecPictureList SamplePictures() {
    // The empty middle picture keeps its slot, so index 2 still reaches Bmp32.
    return {TCodecPicture::FromStored(Bmp8()), TCodecPicture(), TCodecPicture::FromStored(Bmp32())};
}

// The file of SampleInfos and SamplePictures, by hand.
QByteArray SampleFile() {
    Bytes entries;
    for (const auto& e : SampleInfos())
        EntryBytes(entries, e);
    Bytes x;
    // Header: magic, entry count 3, picture count 3, then the picture offset. That offset is 16
    // header bytes plus the entry bytes, so it points just past the entries.
    x.raw("Lmpt").i32(3).i32(3).i32(int32_t(16 + entries.b.size())).raw(entries.b);
    // Each picture is a 32-bit length followed by its bytes; the empty picture is just a length of
    // 0.
    x.i32(int32_t(Bmp8().size())).raw(Bmp8()).i32(0).i32(int32_t(Bmp32().size())).raw(Bmp32());
    return x.b;
}

// A missing file reads as a marker and not as empty bytes, so a test that expects an empty file
// cannot pass when no file was written.
QByteArray ReadOrMissing(const QString& fileName) {
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteBytes(const QString& fileName, const QByteArray& bytes) {
    QFile f(fileName);
    // On failure QVERIFY returns only from this helper; the calling slot carries on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Compares every stored field, in list order.
bool SameEntries(const TCodecInfoList& a, const TCodecInfoList& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto &x = a[i], &y = b[i];
        if (x.Name != y.Name || x.FormatTag != y.FormatTag || x.IANAName != y.IANAName ||
            x.Comment != y.Comment || x.WebAddress != y.WebAddress || x.Id != y.Id ||
            x.Audio != y.Audio || x.PictureIndex != y.PictureIndex)
            return false;
    }
    return true;
}

} // namespace

class TestCodecInfo : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Slots use distinct file names in the shared folder, so earlier slots' files do not affect
    // later ones.
    QString Path(const QString& name) { return m_dir.filePath(name); }

private slots:
    void savedFileMatchesFixtureAndRoundTrips() {
        const QString file = Path("codec.lmp");
        SaveCodecFile(file, SampleInfos(), SamplePictures());
        QCOMPARE(ReadOrMissing(file), SampleFile());

        // The list starts with an entry that is not in the file, to show that loading replaces the
        // contents rather than appending to them.
        TCodecInfoList infos{Entry("old", 1, 0, -1)};
        TCodecPictureList pictures;
        QVERIFY(LoadCodecFile(file, infos, pictures));
        QVERIFY(SameEntries(infos, SampleInfos()));
        QVERIFY(pictures == SamplePictures()); // the empty one keeps the index of the next
        // Saving what was loaded gives the fixture again byte for byte, so nothing is lost or
        // added on the way through.
        SaveCodecFile(file, infos, pictures);
        QCOMPARE(ReadOrMissing(file), SampleFile());
    }

    void picturesDecodeForDisplay() {
        const QImage indexed = TCodecPicture::FromStored(Bmp8()).ToImage();
        QCOMPARE(indexed.size(), QSize(2, 2));
        // Pixel (0, 0) is the top row, which is stored second, first index 3: R 3/2 = 1, G 255-3 =
        // 252, B 3.
        QCOMPARE(indexed.pixel(0, 0), qRgb(1, 252, 3)); // top row, index 3
        QCOMPARE(indexed.pixel(1, 1), qRgb(1, 253, 2)); // bottom row, index 2
        const QImage alpha = TCodecPicture::FromStored(Bmp32()).ToImage();
        QCOMPARE(alpha.pixel(0, 0), qRgba(30, 20, 10, 128));
        QCOMPARE(alpha.pixel(1, 0), qRgba(255, 0, 0, 255));
        // An empty picture or bytes that do not decode give a null image rather than an exception.
        QVERIFY(TCodecPicture().ToImage().isNull());
        QVERIFY(TCodecPicture::FromStored("BM junk").ToImage().isNull());
    }

    // A readable bitmap comes back byte for byte. A file that is not a bitmap raises EReadError,
    // and a missing file raises EFOpenError.
    void bitmapFilesForThePicker() {
        const QString good = Path("pic.bmp"), bad = Path("pic.txt");
        WriteBytes(good, Bmp8());
        WriteBytes(bad, "not a picture at all, but long enough to have a header....");
        QCOMPARE(TCodecPicture::FromBmpFile(good).Bmp(), Bmp8());
        QVERIFY_THROWS_EXCEPTION(EReadError, TCodecPicture::FromBmpFile(bad));
        QVERIFY_THROWS_EXCEPTION(EFOpenError, TCodecPicture::FromBmpFile(Path("none.bmp")));
    }

    // Pictures picked from files are put in the stored form, and look the same.
    void pickedBitmapsTakeTheStoredForm_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("stored form already") << Bmp8() << Bmp8();

        // A 12-byte core header with 16-bit width and height and 3-byte colours: 14 + 12 = 26
        // header bytes, and 256 * 3 = 768 table bytes.
        Bytes core; // the 8-bit picture with a core header and colour triples
        core.raw("BM").i32(26 + 768 + 8).u16(0).u16(0).i32(26 + 768);
        core.i32(12).u16(2).u16(2).u16(1).u16(8);
        for (int i = 0; i < 256; ++i)
            core.u8(uint8_t(i)).u8(uint8_t(255 - i)).u8(uint8_t(i / 2));
        // The same 8 bytes of bits, so converting to the 40-byte header with 4-byte colours must
        // give exactly Bmp8.
        core.raw(Bmp8().right(8));
        QTest::newRow("core header") << core.b << Bmp8();

        Bytes gap; // the 32-bit picture with bytes between headers and bits
        // The bits offset 58 skips the 4 bytes after Bmp32's 40-byte info header, which is copied
        // from bytes 14 to 53.
        gap.raw("BM").i32(54 + 4 + 8).u16(0).u16(0).i32(58).raw(Bmp32().mid(14, 40));
        gap.raw("gap!").raw(Bmp32().right(8));
        QTest::newRow("gap before the bits") << gap.b << Bmp32();

        Bytes v5; // the 32-bit picture as a long header with alpha masks writes it
        v5.raw("BM").i32(14 + 124 + 8).u16(0).u16(0).i32(14 + 124);
        // A 124-byte header with compression 3, followed by red, green, blue and alpha masks.
        v5.i32(124).i32(2).i32(1).u16(1).u16(32).i32(3).i32(8).i32(0).i32(0).i32(0).i32(0);
        v5.i32(0x00FF0000).i32(0x0000FF00).i32(0x000000FF).i32(int32_t(0xFF000000));
        // The rest of the 124-byte header past its first 56 bytes (40 plus four masks) is zero.
        v5.raw(QByteArray(124 - 56, '\0')).raw(Bmp32().right(8));
        QTest::newRow("long header, alpha masks") << v5.b << Bmp32();

        Bytes rgb565, rgb565Stored; // 16-bit masks are kept after a 40-byte header
        rgb565.raw("BM").i32(14 + 108 + 4).u16(0).u16(0).i32(14 + 108);
        // One 16-bit pixel, with height -1 so rows run top-down, and compression 3; the 4 bytes of
        // bits are the pixel plus 2 bytes of padding.
        rgb565.i32(108).i32(1).i32(-1).u16(1).u16(16).i32(3).i32(4).i32(0).i32(0).i32(0).i32(0);
        rgb565.i32(0xF800).i32(0x07E0).i32(0x001F).i32(0).raw(QByteArray(108 - 56, '\0'));
        rgb565.u16(0xF800).u16(0);
        // The stored form is a 40-byte header followed by the three colour masks, 12 bytes, so the
        // bits start at 66; the zero alpha mask is not kept.
        rgb565Stored.raw("BM").i32(54 + 12 + 4).u16(0).u16(0).i32(54 + 12);
        rgb565Stored.i32(40).i32(1).i32(-1).u16(1).u16(16).i32(3).i32(4).i32(0).i32(0).i32(0).i32(
            0);
        rgb565Stored.i32(0xF800).i32(0x07E0).i32(0x001F).u16(0xF800).u16(0);
        QTest::newRow("16-bit masks") << rgb565.b << rgb565Stored.b;

        Bytes rle; // RLE pictures are kept as they are: 2 x 1, two pixels of colour 1
        rle.raw("BM").i32(54 + 8 + 6).u16(0).u16(0).i32(54 + 8);
        // Compression 1 with 2 colours used, so the table holds 2 entries of 4 bytes and the bits
        // start at 54 + 8.
        rle.i32(40).i32(2).i32(1).u16(1).u16(8).i32(1).i32(6).i32(0).i32(0).i32(2).i32(0);
        // The RLE bits are a run of 2 pixels of colour 1, then end of line (0, 0), then end of
        // bitmap (0, 1).
        rle.i32(0).i32(0x0000FF).u8(2).u8(1).u8(0).u8(0).u8(0).u8(1);
        QTest::newRow("RLE kept") << rle.b << rle.b;
    }
    void pickedBitmapsTakeTheStoredForm() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, stored);
        const TCodecPicture picture = TCodecPicture::FromBmp(file);
        QCOMPARE(picture.Bmp(), stored);
        const QImage shown = picture.ToImage();
        QVERIFY(!shown.isNull());
        // Qt's own decoding of the input file is the reference: sizes must match, and pixels are
        // compared only when the result has no alpha channel.
        const QImage original = QImage::fromData(file, "BMP");
        QCOMPARE(shown.size(), original.size());
        if (!shown.hasAlphaChannel())
            QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
                     original.convertToFormat(QImage::Format_RGB32));
    }

    // An empty entry list writes a zero-length file over the old contents. Loading such a file
    // succeeds and empties both lists.
    void withoutEntriesTheFileIsEmpty() {
        const QString file = Path("empty.lmp");
        WriteBytes(file, SampleFile());
        SaveCodecFile(file, {}, SamplePictures());
        QCOMPARE(ReadOrMissing(file), QByteArray());
        TCodecInfoList infos = SampleInfos();
        TCodecPictureList pictures = SamplePictures();
        QVERIFY(LoadCodecFile(file, infos, pictures));
        QVERIFY(infos.empty() && pictures.empty());
    }

    void entriesWithoutPictures() {
        const QString file = Path("nopics.lmp");
        const TCodecInfoList one{Entry("x", 7, 0, -1)};
        SaveCodecFile(file, one, {});
        Bytes x;
        // With no pictures, the count and the offset are both 0, and the entry bytes follow the
        // header directly.
        x.raw("Lmpt").i32(1).i32(0).i32(0);
        QCOMPARE(ReadOrMissing(file), EntryBytes(x, one[0]).b);
        TCodecInfoList infos;
        TCodecPictureList pictures = SamplePictures();
        QVERIFY(LoadCodecFile(file, infos, pictures));
        QVERIFY(SameEntries(infos, one));
        QVERIFY(pictures.empty());
    }

    void otherMagicLoadsNothing() {
        const QString file = Path("other.lmp");
        // The magic is matched with its case, so "LMPT" is not accepted. The load still reports
        // success but leaves both lists empty.
        WriteBytes(file, QByteArray(SampleFile()).replace(0, 4, "LMPT"));
        TCodecInfoList infos = SampleInfos();
        TCodecPictureList pictures = SamplePictures();
        QVERIFY(LoadCodecFile(file, infos, pictures));
        QVERIFY(infos.empty() && pictures.empty());
    }

    void missingFileKeepsEntries() {
        TCodecInfoList infos = SampleInfos();
        TCodecPictureList pictures = SamplePictures();
        // A file that cannot be opened gives false, and the lists stay as they were.
        QVERIFY(!LoadCodecFile(Path("missing.lmp"), infos, pictures));
        QVERIFY(SameEntries(infos, SampleInfos()));
        QCOMPARE(pictures.size(), size_t(3));
    }

    // Long texts are cut to what a stored string can hold, so the file stays
    // readable after them.
    void overlongTextsStayReadable() {
        const QString file = Path("long.lmp");
        TCodecInfoList infos{Entry("a", 1, 0, -1), Entry("b", 2, 1, -1)};
        // 40000 characters are cut to 32768 on save. The next entry still loads correctly, so the
        // stored length agrees with the cut text.
        infos[0].Comment = QString(40000, QChar(u'ж'));
        SaveCodecFile(file, infos, {});
        TCodecInfoList loaded;
        TCodecPictureList pictures;
        QVERIFY(LoadCodecFile(file, loaded, pictures));
        QCOMPARE(loaded.size(), size_t(2));
        QCOMPARE(loaded[0].Comment, QString(32768, QChar(u'ж')));
        QCOMPARE(loaded[1].Name, QString("b"));
        QCOMPARE(loaded[1].Id, 2);
    }

    void damagedFileRaisesAndKeepsEntries_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray sample = SampleFile();
        // The offset of the first picture's length field: the file size less both bitmaps and the
        // three 4-byte length fields.
        const int picturesAt = int(sample.size() - Bmp8().size() - Bmp32().size() - 12);
        // Overwrites one 32-bit field with the little-endian bytes Bytes writes. Offsets 4, 8 and
        // 12 are the two counts and the picture offset; 16 is where the first entry begins.
        const auto patched = [&](int at, int32_t v) {
            QByteArray b = sample;
            return b.replace(at, 4, Bytes().i32(v).b);
        };
        QTest::newRow("header cut") << sample.left(10);
        QTest::newRow("huge entry count") << patched(4, 0x7FFFFFFF);
        QTest::newRow("negative entry count") << patched(4, -1);
        QTest::newRow("negative picture count") << patched(8, -3);
        QTest::newRow("huge picture count") << patched(8, 0x40000000);
        QTest::newRow("pictures past the end") << patched(12, sample.size() + 1);
        QTest::newRow("negative picture offset") << patched(12, -16);
        QTest::newRow("negative picture length") << patched(picturesAt, -1);
        QTest::newRow("picture longer than the file") << patched(picturesAt, 0x7FFFFFFF);
        QTest::newRow("text longer than the file") << patched(16, 30000);
        // Cuts inside the entries and inside the pictures.
        for (int cut :
             {20, 40, picturesAt - 1, picturesAt + 2, picturesAt + 500, int(sample.size()) - 1})
            QTest::newRow(qPrintable(QStringLiteral("cut at %1").arg(cut))) << sample.left(cut);
    }
    void damagedFileRaisesAndKeepsEntries() {
        QFETCH(QByteArray, bytes);
        const QString file = Path("damaged.lmp");
        WriteBytes(file, bytes);
        // The lists are filled beforehand, so the slot can check that a failed load leaves them
        // exactly as they were.
        TCodecInfoList infos{Entry("kept", 3, 0, 0)};
        TCodecPictureList pictures{TCodecPicture::FromStored(Bmp32())};
        QVERIFY_THROWS_EXCEPTION(EReadError, LoadCodecFile(file, infos, pictures));
        QVERIFY(SameEntries(infos, {Entry("kept", 3, 0, 0)}));
        QCOMPARE(pictures.size(), size_t(1));
    }

    // Every cut of the fixture is caught, read from a stream as from a file.
    void everyTruncationRaises() {
        const QByteArray sample = SampleFile();
        // Every prefix at least as long as the magic must raise. The stream is read through
        // ReadCodecInfo with the name "x" in place of a file.
        for (int cut = 4; cut < sample.size(); ++cut) {
            TMemoryStream in(sample.left(cut));
            TCodecInfoList infos;
            TCodecPictureList pictures;
            QVERIFY_THROWS_EXCEPTION(EReadError, ReadCodecInfo(in, "x", infos, pictures));
        }
        TMemoryStream in(sample);
        TCodecInfoList infos;
        TCodecPictureList pictures;
        // The whole fixture read from memory gives the same entries and all three picture slots.
        ReadCodecInfo(in, "x", infos, pictures);
        QVERIFY(SameEntries(infos, SampleInfos()));
        QCOMPARE(pictures.size(), size_t(3));
    }

    // New files are allowed only in the base's folder. An existing codec file is allowed anywhere,
    // an empty .lmp file only in the base's folder, and other files and folders never. Links are
    // judged by their target, so a dangling link is refused even in the base's folder.
    void whichCodecFilesMayBeWritten_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("new, in the base's folder") << "base/new.lmp" << true;
        QTest::newRow("new, elsewhere") << "other/new.lmp" << false;
        QTest::newRow("codec file elsewhere") << "other/codec.lmp" << true;
        QTest::newRow("codec file in the base's folder") << "base/codec.lmp" << true;
        QTest::newRow("other file in the base's folder") << "base/notes.txt" << false;
        QTest::newRow("user file elsewhere") << "other/notes.txt" << false;
        QTest::newRow("empty, in the base's folder") << "base/empty.lmp" << true;
        QTest::newRow("empty, elsewhere") << "other/empty.lmp" << false;
        QTest::newRow("a folder") << "base/sub" << false;
        QTest::newRow("link to a user file") << "base/link-notes.lmp" << false;
        QTest::newRow("link to an empty file elsewhere") << "base/link-empty.lmp" << false;
        QTest::newRow("link to a codec file") << "base/link-codec.lmp" << true;
        QTest::newRow("dangling link") << "base/dangling.lmp" << false;
    }
    void whichCodecFilesMayBeWritten() {
        QFETCH(QString, name);
        QFETCH(bool, allowed);
        // Each row builds its own tree, so links and files from one row cannot affect another.
        QTemporaryDir root;
        QDir d(root.path());
        d.mkpath("base/sub");
        d.mkpath("other");
        for (const char* f : {"base/codec.lmp", "other/codec.lmp"})
            WriteBytes(d.filePath(f), SampleFile());
        for (const char* f : {"base/notes.txt", "other/notes.txt"})
            WriteBytes(d.filePath(f), "my notes");
        for (const char* f : {"base/empty.lmp", "other/empty.lmp"})
            WriteBytes(d.filePath(f), {});
        // Symbolic links inside the base's folder that point out to files in "other".
        QFile::link(d.filePath("other/notes.txt"), d.filePath("base/link-notes.lmp"));
        QFile::link(d.filePath("other/empty.lmp"), d.filePath("base/link-empty.lmp"));
        QFile::link(d.filePath("other/codec.lmp"), d.filePath("base/link-codec.lmp"));
        QFile::link(d.filePath("other/gone.lmp"), d.filePath("base/dangling.lmp"));
        // The second argument is the base's folder that the rules above refer to.
        QCOMPARE(CanWriteCodecFile(d.filePath(name), d.filePath("base")), allowed);
    }

    void settingsWriterRewritesOnlyExistingCodecFiles() {
        QTemporaryDir root;
        QDir d(root.path());
        // Both codec.lmp and diary.txt lie in the base's folder, so diary.txt is refused for its
        // contents and not for where it is.
        const QString base = root.path();
        const TCodecInfoList one{Entry("x", 7, 0, -1)};

        // A missing file is not created.
        QVERIFY(!SaveBaseCodecFile(d.filePath("codec.lmp"), base, one, {}));
        QVERIFY(!QFile::exists(d.filePath("codec.lmp")));
        // A codec file is rewritten.
        WriteBytes(d.filePath("codec.lmp"), SampleFile());
        QVERIFY(SaveBaseCodecFile(d.filePath("codec.lmp"), base, one, {}));
        TCodecInfoList infos;
        TCodecPictureList pictures;
        QVERIFY(LoadCodecFile(d.filePath("codec.lmp"), infos, pictures));
        QVERIFY(SameEntries(infos, one));
        // A file of the user that a base names is left alone.
        WriteBytes(d.filePath("diary.txt"), "dear diary");
        QVERIFY(!SaveBaseCodecFile(d.filePath("diary.txt"), base, one, {}));
        QCOMPARE(ReadOrMissing(d.filePath("diary.txt")), QByteArray("dear diary"));
    }

    // The codec page saves wherever the user chose, creating the file.
    void saveCreatesAChosenFile() {
        // SaveCodecFile itself creates a new file, even outside any base folder.
        const QString file = Path("chosen/new.lmp");
        QDir(m_dir.path()).mkpath("chosen");
        SaveCodecFile(file, SampleInfos(), SamplePictures());
        QCOMPARE(ReadOrMissing(file), SampleFile());
        // A folder that does not exist makes SaveCodecFile raise EStreamError.
        QVERIFY_THROWS_EXCEPTION(EStreamError,
                                 SaveCodecFile(Path("no/such/folder/x.lmp"), SampleInfos(), {}));
    }
};

QTEST_GUILESS_MAIN(TestCodecInfo)
#include "tst_codecinfo.moc"
