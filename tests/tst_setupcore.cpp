// The column, colour and codec pages of the settings dialog without their
// widgets: grid rows and the column settings they stand for, the preview of
// the sample film, the film tree's cached texts after a change, the codec id
// conversions, the plain-text codec lists, picture deletion, and the working
// background picture.
#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/FilmModel.h"
#include "base/MyUtils.h"
#include "base/SetupCodecs.h"
#include "base/SetupColors.h"
#include "base/SetupColumns.h"
#include "base/ViewModesCfg.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Base modes with every column visible, so each column has a preview cell and a grid row shown as
// visible.
TViewModes SampleModes() {
    TViewModes modes = NewBaseViewModes();
    for (TViewPole& pole : modes)
        pole.Visible = 1;
    return modes;
}

// A new film with one translated title and a genre detail, which is enough for the title and genre
// columns.
std::unique_ptr<TFilmType> Titled(const QString& title, const QString& genre) {
    auto film = NewFilm();
    film->TranslatedTitles.Add(title);
    film->Details.Put(dlGenre, genre);
    return film;
}

// Encodes a uniformly filled RGB32 image of the given size as BMP file bytes in memory.
QByteArray Bmp(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// True only when the file opens and every byte is written.
bool Write(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestSetupCore : public QObject {
    Q_OBJECT
private slots:
    // ---- columns

    void fitColumnText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("charLen");
        QTest::addColumn<QString>("expected");
        // Text is cut or space-padded to CharLen characters between the before and after texts,
        // and CharLen 0 leaves it whole. 65535 counts as 999, so "Ау" gets 997 spaces.
        QTest::newRow("cut") << "Комедия" << 5 << "<Комед>";
        QTest::newRow("filled") << "Ау" << 5 << "<Ау   >";
        QTest::newRow("free") << "Комедия" << 0 << "<Комедия>";
        // A damaged block's length counts as 999.
        QTest::newRow("huge") << "Ау" << 65535 << "<Ау" + QString(997, ' ') + ">";
    }
    void fitColumnText() {
        QFETCH(QString, text);
        QFETCH(int, charLen);
        QFETCH(QString, expected);
        TViewPole pole;
        pole.CharLen = uint16_t(charLen);
        pole.BefText = "<";
        pole.AftText = ">";
        QCOMPARE(FitColumnText(text, pole), expected);
        // The tree's cell text of a film goes the same way.
        TViewModes modes = NewBaseViewModes();
        modes[5].CharLen = uint16_t(charLen); // the genre column
        modes[5].BefText = "<";
        modes[5].AftText = ">";
        // FilmColumnText takes the genre from the film's details and formats it with the genre
        // column's settings, giving the same text as FitColumnText.
        QCOMPARE(FilmColumnText(*Titled("x", text), modes, ckGenre), expected);
    }

    void rowsRoundTrip() {
        TViewModes modes = SampleModes();
        modes[3].CharLen = 12;
        modes[3].BefText = "[";
        modes[3].SelFStyle = 3;
        modes[3].NoSelFName = "Arial";
        modes[7].Visible = 0;
        modes[7].SelCursor = 0x123456;
        const TViewRows rows = ViewRowsOf(modes);
        // Rows carry names and lengths as display text: CharLen 12 shows as "12", and a hidden
        // column shows as "НЕТ".
        QCOMPARE(rows[3].Name, QStringLiteral("Оригинальное название"));
        QCOMPARE(rows[3].CharLen, QStringLiteral("12"));
        QCOMPARE(VisibleText(rows[7].Visible), QStringLiteral("НЕТ"));
        // Turning the rows back with the same modes as base gives equal modes, fonts, style and
        // cursor included.
        QVERIFY(ViewModesOfRows(rows, modes) == modes);
    }

    // Cell texts are trimmed and clamped: CharLen to at most 999 and PixelLen to at most 9999. An
    // empty or non-numeric length gives 0, while an empty, non-numeric or negative width gives
    // 100.
    void cellNumbers_data() {
        QTest::addColumn<QString>("charLen");
        QTest::addColumn<QString>("pixelLen");
        QTest::addColumn<int>("storedChar");
        QTest::addColumn<int>("storedPixel");
        QTest::newRow("plain") << "5"
                               << "120" << 5 << 120;
        QTest::newRow("empty") << ""
                               << "" << 0 << 100;
        QTest::newRow("blanks") << " 7 "
                                << " 0 " << 7 << 0;
        QTest::newRow("too large") << "5000"
                                   << "123456" << 999 << 9999;
        QTest::newRow("no number") << "x"
                                   << "-4" << 0 << 100;
    }
    void cellNumbers() {
        QFETCH(QString, charLen);
        QFETCH(QString, pixelLen);
        TViewRows rows = ViewRowsOf(SampleModes());
        rows[2].CharLen = charLen;
        rows[2].PixelLen = pixelLen;
        const TViewModes modes = ViewModesOfRows(rows, SampleModes());
        QTEST(int(modes[2].CharLen), "storedChar");
        QTEST(modes[2].PixelLen, "storedPixel");
        // The preview shows the width stored.
        QTEST(BuildSamplePreview(*BuildSampleFilm(), modes)[2].Width, "storedPixel");
    }

    // Lengths a cell cannot hold stay as stored while their cells are not
    // touched; a cell typed into takes the limits.
    void storedLengthsOutsideTheCells_data() {
        QTest::addColumn<int>("charLen");
        QTest::addColumn<int>("pixelLen");
        QTest::newRow("too long, negative width") << 5000 << -5;
        QTest::newRow("too wide") << 12 << 20000;
    }
    void storedLengthsOutsideTheCells() {
        QFETCH(int, charLen);
        QFETCH(int, pixelLen);
        TViewModes stored = SampleModes();
        stored[2].CharLen = uint16_t(charLen);
        stored[2].PixelLen = pixelLen;
        TViewRows rows = ViewRowsOf(stored);
        // rotate moves row 2 to the top and shifts rows 0 and 1 down one place.
        std::rotate(rows.begin(), rows.begin() + 2, rows.begin() + 3); // moved to the top
        // These cells are untouched, so 5000, -5 and 20000 pass through as stored, beyond what a
        // typed cell may hold.
        const TViewModes modes = ViewModesOfRows(rows, stored);
        QCOMPARE(int(modes[0].CharLen), charLen);
        QCOMPARE(modes[0].PixelLen, pixelLen);
        // Even a stored width of -5 gives a preview cell width of at least 0.
        QVERIFY(BuildSamplePreview(*BuildSampleFilm(), modes)[0].Width >= 0);
        rows[0].CharLen = QStringLiteral("7");
        rows[0].PixelLen = QStringLiteral("99999");
        // Once typed into, the cells take the limits, so "99999" becomes MaxPixelLen.
        const TViewModes typed = ViewModesOfRows(rows, stored);
        QCOMPARE(int(typed[0].CharLen), 7);
        QCOMPARE(typed[0].PixelLen, MaxPixelLen);
    }

    void movedRowKeepsItsKind() {
        const TViewModes base = NewBaseViewModes();
        TViewRows rows = ViewRowsOf(base);
        // "Жанр" dragged to the top.
        const auto genre = std::find_if(rows.begin(), rows.end(),
                                        [](const TViewRow& r) { return r.Name == "Жанр"; });
        std::rotate(rows.begin(), genre, genre + 1);
        TViewModes modes = ViewModesOfRows(rows, base);
        // The moved row keeps its kind and its width, and the former first column now sits at
        // index 1.
        QCOMPARE(int(modes[0].ID), int(ckGenre));
        QCOMPARE(modes[0].PixelLen, base[5].PixelLen);
        QCOMPARE(int(modes[1].ID), int(base[0].ID));
        // ChangedTextKinds sets one bit for each kind whose texts differ; reordering alone changes
        // none.
        QCOMPARE(ChangedTextKinds(base, modes), uint16_t(0));
        rows[4].AftText = "!";
        modes = ViewModesOfRows(rows, base);
        // Only row 4's after-text changed, so only the bit 1 << its kind is set.
        QCOMPARE(ChangedTextKinds(base, modes), uint16_t(1u << modes[4].ID));
        // A name that is no kind keeps the kind of the column at its place.
        rows[1].Name = "no such kind";
        // Row 1 is the former row 0 and is named after no kind, so it takes base[1].ID from its
        // place.
        QCOMPARE(int(ViewModesOfRows(rows, base)[1].ID), int(base[1].ID));
    }

    void samplePreview() {
        const auto film = BuildSampleFilm();
        TViewModes modes = SampleModes();
        modes[1].Visible = 0;
        modes[2].BefText = "«";
        modes[2].AftText = "»";
        const TPreviewCells cells = BuildSamplePreview(*film, modes);
        // A hidden column gets width 0 and no text.
        QCOMPARE(cells[1].Width, 0);
        QCOMPARE(cells[1].Text, QString());
        QCOMPARE(cells[2].Width, 456);
        QCOMPARE(cells[2].Text, QStringLiteral("«Галактический экспресс»"));
        // Cells follow column order, so a kind's text is found through the column holding that
        // kind. "?" marks a kind that has no column.
        const auto cellOf = [&](int kind) {
            for (size_t i = 0; i < modes.size(); ++i)
                if (modes[i].ID == kind)
                    return cells[i].Text;
            return QString("?");
        };
        QCOMPARE(cellOf(ckTime), QStringLiteral("4:02:16"));
        QCOMPARE(cellOf(ckWidth), QStringLiteral("640x")); // the default text after it
        QCOMPARE(cellOf(ckHeight), QStringLiteral("352"));
        QCOMPARE(cellOf(ckGenre), QStringLiteral("Фантастика/Комедия"));
        QCOMPARE(cellOf(ckCountry), QStringLiteral("США"));
        QCOMPARE(cellOf(ckDiskNumbers), QStringLiteral("   0"));
        QCOMPARE(cellOf(ckCreated), DateToStr(film->Created));
        // Moving the selection passes over hidden cells.
        TPreviewCells row;
        for (auto& c : row)
            c.Width = 50;
        row[3].Width = row[4].Width = 0;
        // Moving from 2 toward 3 skips the hidden 3 and 4 and lands on 5; moving from 5 toward 4
        // lands on 2.
        QCOMPARE(PreviewCellAfterMove(row, 2, 3), 5);
        QCOMPARE(PreviewCellAfterMove(row, 5, 4), 2);
        row[0].Width = 0;
        // With cell 0 hidden and nothing visible beyond it, the selection stays on 1.
        QCOMPARE(PreviewCellAfterMove(row, 1, 0), 1);
    }

    // The film tree keeps the texts a change of the settings does not touch.
    void treeDropsOnlyChangedKinds() {
        TViewModes modes = NewBaseViewModes();
        // The model reads the modes through this pointer, so later edits to modes are seen at the
        // next ViewModesChanged call.
        TFilmTreeModel model(&modes);
        auto a = Titled("Альфа", "драма");
        auto b = Titled("Бета", "комедия");
        model.SetFilms({a.get(), b.get()});
        model.SetSortColumn(ckTitle, Qt::AscendingOrder);
        // The row painted: its texts are cached.
        QCOMPARE(model.CellText(0, ckTitle), QStringLiteral("Альфа"));
        QCOMPARE(model.CellText(0, ckGenre), QStringLiteral("драма"));
        // Changed behind the model's back: the cached texts stay visible.
        a->TranslatedTitles.Put(0, "Яблоко");
        a->Details.Put(dlGenre, "мюзикл");
        modes[0].SelBack = 0x112233; // a colour
        modes[0].PixelLen = 33;      // a width
        std::swap(modes[3], modes[4]);
        // A colour, a width or a swap of columns 3 and 4 drops no cached text, so the old title
        // and genre still show although the film changed.
        model.ViewModesChanged();
        QCOMPARE(model.CellText(0, ckTitle), QStringLiteral("Альфа"));
        QCOMPARE(model.CellText(0, ckGenre), QStringLiteral("драма"));
        // The genre's length: only its texts are made again; no re-sort.
        modes[5].CharLen = 3;
        model.ViewModesChanged();
        // Genre length 3 drops just the genre texts: the new genre is rebuilt and cut to "мюз",
        // while the title cache stays "Альфа".
        QCOMPARE(model.CellText(0, ckGenre), QStringLiteral("мюз"));
        QCOMPARE(model.CellText(0, ckTitle), QStringLiteral("Альфа"));
        // The sort column's texts: the rows are sorted again.
        modes[2].BefText = "-";
        model.ViewModesChanged();
        // A before-text on the title column, which is the sort column, rebuilds the title texts
        // and sorts again. "Бета" now comes before "Яблоко", and the sort column stays the title.
        QCOMPARE(model.CellText(0, ckTitle), QStringLiteral("-Бета"));
        QCOMPARE(model.CellText(1, ckTitle), QStringLiteral("-Яблоко"));
        QCOMPARE(model.HeaderSortColumn(), ckTitle);
    }

    // ---- codecs

    void codecIds_data() {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("chars");
        QTest::addColumn<QString>("back"); // the id of the characters shown
        QTest::newRow("fourcc") << "44495658"
                                << "XVID"
                                << "44495658";
        // Hex digits are read as one 32-bit number whose lowest byte is shown first. Bytes outside
        // the printable range show as "_", and turning the characters back makes each "_" the byte
        // 5F.
        QTest::newRow("lowest byte first") << "00000041"
                                           << "A___"
                                           << "5F5F5F41";
        QTest::newRow("control byte") << "0000001D"
                                      << "____"
                                      << "5F5F5F5F";
        // 0xC4 shows as "Д", matching the cyrillic name in the codec list rows below.
        QTest::newRow("cyrillic") << "000000C4"
                                  << "Д___"
                                  << "5F5F5FC4";
    }
    void codecIds() {
        QFETCH(QString, hex);
        QFETCH(QString, chars);
        QCOMPARE(CodecIdEditToChars(hex), chars);
        // Lower-case hex gives the same characters.
        QCOMPARE(CodecIdEditToChars(hex.toLower()), chars);
        QTEST(CodecCharsToIdHex(chars), "back");
    }

    void codecIdText() {
        // Fewer than eight digits are read as a number, so "1d" gives the same "____" as
        // "0000001D". Nine digits, non-hex text or an empty string gives an empty result.
        QCOMPARE(CodecIdEditToChars("1d"), QStringLiteral("____"));
        QCOMPARE(CodecIdEditToChars("123456789"), QString()); // nine digits
        QCOMPARE(CodecIdEditToChars("XV"), QString());
        QCOMPARE(CodecIdEditToChars(""), QString());
        // No characters give id 0. "DX50" turns back with its bytes reversed, so D is the lowest
        // byte.
        QCOMPARE(CodecCharsToIdHex(""), QStringLiteral("00000000"));
        QCOMPARE(CodecCharsToIdHex("DX50"), QStringLiteral("30355844"));
        TCodecInfoStruc audio;
        audio.Name = "MP3";
        audio.Audio = 1;
        audio.Id = 0x55;
        // An audio entry shows its id as eight hex digits unless names are asked for.
        QCOMPARE(CodecListText(audio, false), QStringLiteral("00000055"));
        QCOMPARE(CodecListText(audio, true), QStringLiteral("MP3"));
        TCodecInfoStruc video;
        video.Id = StrToFourCC("DX") | 0x01000000;
        // The 0x01 set in the top byte of a video id comes out blank in the list text, unlike the
        // "_" of the edit form.
        QCOMPARE(CodecListText(video, false), QStringLiteral("DX  "));
    }

    void codecList_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("audio");
        // Each entry is a block of lines: name, id, IANA name, format tag, then comment lines up
        // to a "---" line. The comment lines are joined with CRLF.
        QTest::addColumn<QStringList>("expected"); // name|id|IANA|tag|comment
        // Only the first four characters of a video id count, so "DX50xyz" gives 30355844.
        // Trailing empty lines leave the last fields empty.
        QTest::newRow("two video, no final line")
            << QByteArray("DivX 5\r\nDX50xyz\r\nvideo/dx50\r\n-\r\nfirst\r\nsecond\r\n---\r\n"
                          "XviD\r\nXVID\r\n\r\n\r\n")
            << false
            << QStringList{"DivX 5|30355844|video/dx50|-|first\r\nsecond", "XviD|44495658|||"};
        // Audio ids are hexadecimal, so "1D" is 0x1D, and a final "---" starts no empty entry.
        QTest::newRow("final separator, LF lines")
            << QByteArray("A\n1D\niana\n0x1D\nc\n---\nB\n55\n\n\n---\n") << true
            << QStringList{"A|0000001D|iana|0x1D|c", "B|00000055|||"};
        // An audio entry whose id is not hexadecimal is left out, while the entry after it is
        // kept.
        QTest::newRow("audio id not hexadecimal is dropped")
            << QByteArray("Bad\nzz\n\n\n---\nGood\nff\n\n\n") << true
            << QStringList{"Good|000000FF|||"};
        // List bytes are read through a single-byte Cyrillic encoding, so C4 E6 gives "Дж".
        QTest::newRow("cyrillic name")
            << QByteArray("\xc4\xe6\n55\n\n\n") << true << QStringList{"Дж|00000055|||"};
        QTest::newRow("empty") << QByteArray() << true << QStringList{};
    }
    void codecList() {
        QFETCH(QByteArray, data);
        QFETCH(bool, audio);
        QFETCH(QStringList, expected);
        QStringList got;
        for (const TCodecInfoStruc& e : ParseCodecList(data, audio, "list.txt")) {
            // Every parsed entry starts with no picture and with the audio flag of the call.
            QCOMPARE(e.PictureIndex, -1);
            QCOMPARE(int(e.Audio), audio ? 1 : 0);
            got << QStringList{e.Name, CodecIdHex(e.Id), e.IANAName, e.FormatTag, e.Comment}.join(
                '|');
        }
        QCOMPARE(got, expected);
    }

    // A NUL byte, or one byte more than MaxCodecListBytes, gets the list refused with EReadError.
    void codecListRefused() {
        QVERIFY_THROWS_EXCEPTION(EReadError,
                                 ParseCodecList(QByteArray("A\0B\n", 4), false, "list.bin"));
        QVERIFY_THROWS_EXCEPTION(
            EReadError, ParseCodecList(QByteArray(MaxCodecListBytes + 1, 'a'), false, "big.txt"));
    }

    void pictureDeleteRepairsIndexes() {
        TCodecInfoList infos(4);
        infos[0].PictureIndex = 0;
        infos[1].PictureIndex = 1;
        infos[2].PictureIndex = 2;
        infos[3].PictureIndex = -1;
        TCodecPictureList pictures(3);
        // Deleting picture 1 clears the index of entries that used it and moves higher indexes
        // down by one. Lower indexes and -1 stay as they are.
        DeleteCodecPicture(infos, pictures, 1);
        QCOMPARE(pictures.size(), size_t(2));
        QCOMPARE(infos[0].PictureIndex, 0);
        QCOMPARE(infos[1].PictureIndex, -1);
        QCOMPARE(infos[2].PictureIndex, 1);
        QCOMPARE(infos[3].PictureIndex, -1);
        DeleteCodecPicture(infos, pictures, 5); // outside: nothing
        QCOMPARE(pictures.size(), size_t(2));
    }

    void codecFileNameStored() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("other"));
        const QString baseDir = dir.path() + "/";
        // A file directly in the base folder is stored by its bare name. A file in a subfolder, or
        // any file when there is no base folder, keeps its full path.
        QCOMPARE(StoredCodecFileName(dir.path() + "/codec.lmp", baseDir),
                 QStringLiteral("codec.lmp"));
        QCOMPARE(StoredCodecFileName(dir.path() + "/other/codec.lmp", baseDir),
                 dir.path() + "/other/codec.lmp");
        QCOMPARE(StoredCodecFileName(dir.path() + "/codec.lmp", QString()),
                 dir.path() + "/codec.lmp");
    }

    // ---- colours

    void fontHeights() {
        // Point sizes become negative heights: 8 gives -11 and 12 gives -16. A row for a -16 font
        // is 18 high.
        QCOMPARE(FontHeightOfPoints(8), -11);
        QCOMPARE(FontHeightOfPoints(12), -16);
        TCommColor color;
        color.F_Height = -16;
        QCOMPARE(CommRowHeight(color), 18);
    }

    void backgroundPicture() {
        QTemporaryDir dir;
        const QString good = dir.filePath("sky.BMP");
        QVERIFY(Write(good, Bmp(3, 2)));
        const QImage image = LoadBackgroundPicture(good);
        QCOMPARE(image.size(), QSize(3, 2));
        const std::optional<TTexture> texture = TextureOfImage(image);
        QVERIFY(texture);
        QCOMPARE(texture->Bpp, 32);
        // 32 bits per pixel leave no row padding, so 3 × 2 × 4 = 24 bytes.
        QCOMPARE(texture->Pix.size(), qsizetype(3 * 2 * 4));
        // Turning the texture back gives the loaded image unchanged.
        QCOMPARE(ImageOfTexture(texture), image);

        // Not a bitmap, and a header claiming a huge picture: refused before
        // anything is allocated.
        const QString text = dir.filePath("notes.bmp");
        QVERIFY(Write(text, "just text"));
        QVERIFY_THROWS_EXCEPTION(EReadError, LoadBackgroundPicture(text));
        // A BMP header keeps its width and height at byte offsets 18 and 22. Setting both to 20000
        // makes a 1 × 1 file claim a 20000 × 20000 picture.
        QByteArray huge = Bmp(1, 1);
        qToLittleEndian<int32_t>(20000, huge.data() + 18);
        qToLittleEndian<int32_t>(20000, huge.data() + 22);
        const QString big = dir.filePath("big.bmp");
        QVERIFY(Write(big, huge));
        QVERIFY_THROWS_EXCEPTION(EReadError, LoadBackgroundPicture(big));
    }

    void storeColors() {
        TFilmClass base(QString(), false, QString());
        QImage picture(2, 2, QImage::Format_RGB32);
        picture.fill(Qt::red);
        base.Texture = TextureOfImage(picture);
        // Storing the page copies EditCommColors into CommColors, which the check on row 2's
        // height below relies on.
        base.EditCommColors[2].F_Height = -16;
        // Untouched: the base keeps its picture whatever the page holds.
        TBackgroundEdit edit;
        // An untouched edit keeps the base's picture although the page holds none, and the back
        // colour is stored either way.
        StoreColorsPage(base, edit, 0x00FF00);
        QVERIFY(base.Texture);
        QCOMPARE(base.BackColor, 0x00FF00);
        QCOMPARE(base.CommColors[2].F_Height, -16);
        // "Очистить" then OK removes it.
        edit.Touched = true;
        // A touched edit holding no picture clears the base's texture.
        StoreColorsPage(base, edit, 0);
        QVERIFY(!base.Texture);
    }
};

QTEST_MAIN(TestSetupCore)
#include "tst_setupcore.moc"
