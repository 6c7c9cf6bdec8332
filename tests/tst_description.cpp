// The stored description: the "KLD1" container, kind detection, the RTF
// reader of older bases and the pictures of a description document.
#include "ByteFixture.h"
#include "base/Description.h"
#include "base/DescriptionSession.h"
#include "base/FilmTypes.h"
#include "base/PlatformUtils.h"
#include "base/RtfReader.h"
#include "base/ZCodec.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QtEndian>
#include <QtTest>

namespace {

// Writes the image into an in-memory buffer in the named format. A quality of -1 leaves the
// writer's own default. The result of write() is not checked, so a format the writer cannot
// produce yields empty bytes.
QByteArray Encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A solid single-colour picture whose size is easy to recognise after a round trip.
QImage Picture(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The parts of a container, read independently of the reader under test.
struct TParsed {
    // The HTML bytes as stored, still in the code page (not decoded).
    QByteArray Html;
    // Picture names (decoded) and raw bytes, in the order they appear in the container.
    QList<QPair<QString, QByteArray>> Pictures;
};

// Walks the container with its own code. It skips the 4-byte magic without checking it, then reads
// a little-endian int32 HTML length, the HTML bytes and an int32 picture count. Each picture
// follows as an int32 name length, a Win1251 name, an int32 byte length and the bytes. For
// Container("<p>x</p>"): n = 8, Html is bytes 8 to 15, and count is 0 at offset 16.
TParsed Parse(const QByteArray& bytes) {
    TParsed p;
    const char* d = bytes.constData();
    qsizetype pos = 4;
    // Reads at pos and advances it by 4. The lambda captures pos by reference, so successive calls
    // walk the buffer.
    auto i32 = [&] {
        const int32_t v = qFromLittleEndian<int32_t>(d + pos);
        pos += 4;
        return v;
    };
    const int32_t n = i32();
    p.Html = bytes.mid(pos, n);
    pos += n;
    const int32_t count = i32();
    for (int i = 0; i < count; ++i) {
        const int32_t nameLen = i32();
        const QString name = Win1251::Decode(bytes.mid(pos, nameLen));
        pos += nameLen;
        const int32_t len = i32();
        p.Pictures.append({name, bytes.mid(pos, len)});
        pos += len;
    }
    return p;
}

// Builds the same layout as Parse reads, through the Bytes fixture. Tests use it for well-formed
// inputs to the loader, while damagedContainers builds its broken runs by hand.
QByteArray Container(const QString& html, const QList<QPair<QString, QByteArray>>& pictures = {}) {
    Bytes b;
    b.raw("KLD1");
    const QByteArray h = Win1251::Encode(html);
    b.i32(int32_t(h.size())).raw(h).i32(int32_t(pictures.size()));
    for (const auto& [name, bytes] : pictures)
        b.str(name).i32(int32_t(bytes.size())).raw(bytes);
    return b.b;
}

// toHex gives lowercase hex digits with no separators, the form RTF picture data uses.
QByteArray Hex(const QByteArray& bytes) {
    return bytes.toHex();
}

// QTextCursor::charFormat returns the format of the character before the cursor, so the cursor is
// placed one past the start of the text. If the text is absent, indexOf gives -1 and the position
// becomes 0.
QTextCharFormat FormatAt(const QTextDocument& doc, const QString& text) {
    const int at = doc.toPlainText().indexOf(text);
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    c.setPosition(at + 1);
    return c.charFormat();
}

// One entry per image fragment in document order. A picture inserted twice therefore counts twice.
QList<QTextImageFormat> Images(const QTextDocument& doc) {
    QList<QTextImageFormat> images;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images << it.fragment().charFormat().toImageFormat();
    return images;
}

} // namespace

class TestDescription : public QObject {
    Q_OBJECT
private slots:
    // "KLD" is one byte short of the four-byte magic, so it counts as foreign rather than as the
    // container. Empty bytes get their own kind.
    void detectsKind_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::newRow("empty") << QByteArray() << int(TDescriptionKind::Empty);
        QTest::newRow("ours") << Container("<p>x</p>") << int(TDescriptionKind::Kld1);
        QTest::newRow("rtf") << QByteArray("{\\rtf1 x}") << int(TDescriptionKind::Rtf);
        QTest::newRow("other program") << QByteArray("-8\x01RVF") << int(TDescriptionKind::Foreign);
        QTest::newRow("short magic") << QByteArray("KLD") << int(TDescriptionKind::Foreign);
    }
    void detectsKind() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QCOMPARE(int(DetectDescriptionKind(bytes)), kind);
    }

    // Text the code page holds is stored as it is; anything else as numeric
    // references, so nothing is lost.
    void roundTripKeepsEveryCharacter() {
        QTextDocument doc;
        ResetDescriptionDocument(doc);
        QTextCursor c(&doc);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.insertText(QStringLiteral("Фильм «Ёлка» № 1 "));
        c.insertText(QStringLiteral("жирный"), bold);
        c.insertBlock();
        const QString foreign = QStringLiteral("中文 ő 😀 ?");
        c.insertText(foreign);
        const QByteArray saved = SaveDescription(doc);
        QVERIFY(saved.startsWith("KLD1"));
        const TParsed parsed = Parse(saved);
        QVERIFY(parsed.Html.contains(Win1251::Encode(QStringLiteral("Фильм «Ёлка» №"))));
        QVERIFY(parsed.Html.contains("&#20013;&#25991; &#337; &#128512; ?"));
        QCOMPARE(parsed.Pictures.size(), 0);

        QTextDocument back;
        QString error;
        QVERIFY2(LoadDescription(saved, back, &error), qPrintable(error));
        QCOMPARE(back.toPlainText(), doc.toPlainText());
        QCOMPARE(FormatAt(back, QStringLiteral("жирный")).fontWeight(), int(QFont::Bold));
        // A load leaves the document unmodified and with no undo step, so it is not taken as a
        // user edit.
        QVERIFY(!back.isModified());
        QVERIFY(!back.isUndoAvailable());
    }

    // JPEG bytes are never encoded again; a PNG becomes a JPEG when stored.
    void picturesAreStoredAsJpeg() {
        const QByteArray jpeg = Encoded(Picture(30, 20, Qt::red), "jpeg", 40);
        const QByteArray png = Encoded(Picture(12, 8, Qt::blue), "png");
        QTextDocument doc;
        ResetDescriptionDocument(doc);
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("до "));
        const QString jpegName = AddDescriptionPicture(doc, jpeg);
        const QString pngName = AddDescriptionPicture(doc, png);
        QVERIFY(!jpegName.isEmpty() && !pngName.isEmpty() && jpegName != pngName);
        c.insertImage(jpegName);
        c.insertImage(pngName);
        c.insertImage(jpegName); // shown twice, stored once

        const TParsed parsed = Parse(SaveDescription(doc));
        QCOMPARE(parsed.Pictures.size(), 2);
        QCOMPARE(parsed.Pictures[0].first, jpegName);
        QCOMPARE(parsed.Pictures[0].second, jpeg);
        QVERIFY(parsed.Pictures[1].second.startsWith("\xFF\xD8\xFF"));
        QCOMPARE(QImage::fromData(parsed.Pictures[1].second).size(), QSize(12, 8));

        // Loading and storing again keeps every picture's bytes.
        QTextDocument back;
        // A second load and store gives the same picture list, so a picture already stored as JPEG
        // is not re-encoded on later saves.
        QVERIFY(LoadDescription(SaveDescription(doc), back, nullptr));
        QCOMPARE(Images(back).size(), 3);
        QCOMPARE(back.resource(QTextDocument::ImageResource, QUrl(jpegName)).value<QImage>().size(),
                 QSize(30, 20));
        QCOMPARE(Parse(SaveDescription(back)).Pictures, parsed.Pictures);
    }

    // A picture added from a QImage is inserted at position 1 with middle alignment.
    // PicturesToJPEG replaces its bytes with JPEG under the same name. The image's place in the
    // text (index 1) and its alignment survive, so the image format in the text was left
    // untouched.
    void picturesToJpegConvertsInPlace() {
        QTextDocument doc;
        ResetDescriptionDocument(doc);
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("ab"));
        const QString name = AddDescriptionImage(doc, Picture(5, 4, Qt::green));
        QTextImageFormat f;
        f.setName(name);
        f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        c.setPosition(1);
        c.insertImage(f);
        PicturesToJPEG(doc);
        const QByteArray bytes = DescriptionPictureBytes(doc, name);
        QVERIFY(bytes.startsWith("\xFF\xD8\xFF"));
        QCOMPARE(DescriptionPictureBytes(doc, name), bytes); // not made again
        QCOMPARE(doc.toPlainText().indexOf(QChar::ObjectReplacementCharacter), 1);
        QCOMPARE(Images(doc).value(0).verticalAlignment(), QTextCharFormat::AlignMiddle);
    }

    // A picture that does not decode shows as an empty frame and is stored
    // with the bytes it came with.
    void undecodablePictureKeepsItsBytes() {
        const QByteArray junk("\xFF\xD8\xFF junk that is no image", 25);
        const QByteArray in =
            Container(QStringLiteral("<p>a<img src=\"p1\" />b</p>"), {{"p1", junk}});
        QTextDocument doc;
        QVERIFY(LoadDescription(in, doc, nullptr));
        QVERIFY(!doc.resource(QTextDocument::ImageResource, QUrl("p1")).value<QImage>().isNull());
        QCOMPARE(Parse(SaveDescription(doc)).Pictures.value(0).second, junk);
    }

    // Each row breaks one length or count. Examples include an HTML length of 100 with three bytes
    // left, a picture count of 0x7FFFFFFF with nothing after it, a name or picture length past the
    // end, negative lengths, and a good one-picture container short by its last byte.
    void damagedContainers_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = Container("<p>x</p>", {{"p", "\xFF\xD8\xFF"}});
        QTest::newRow("magic only") << QByteArray("KLD1");
        QTest::newRow("html longer than the rest") << Bytes().raw("KLD1").i32(100).raw("<p>").b;
        QTest::newRow("negative html length") << Bytes().raw("KLD1").i32(-4).i32(0).b;
        QTest::newRow("no picture count") << Bytes().raw("KLD1").i32(1).raw("x").b;
        QTest::newRow("huge picture count") << Bytes().raw("KLD1").i32(0).i32(0x7FFFFFFF).b;
        QTest::newRow("negative picture count") << Bytes().raw("KLD1").i32(0).i32(-1).b;
        QTest::newRow("name past the end")
            << Bytes().raw("KLD1").i32(0).i32(1).i32(50).raw("abcd").b;
        QTest::newRow("picture past the end")
            << Bytes().raw("KLD1").i32(0).i32(1).str("p").i32(1000).raw("abcd").b;
        QTest::newRow("negative picture length")
            << Bytes().raw("KLD1").i32(0).i32(1).str("p").i32(-5).raw("abcd").b;
        QTest::newRow("truncated") << good.left(good.size() - 1);
    }
    // A failed load empties the document (the "before" text is gone) and reports one fixed
    // message. Plain-text extraction from the same bytes gives nothing.
    void damagedContainers() {
        QFETCH(QByteArray, bytes);
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("before"));
        QString error;
        QVERIFY(!LoadDescription(bytes, doc, &error));
        QCOMPARE(error, QStringLiteral("Описание повреждено"));
        QVERIFY(doc.isEmpty());
        QVERIFY(DescriptionPlainText(bytes).isEmpty());
    }

    // The notice comes from UnreadableDescriptionNotice with the byte count. These bytes are 25
    // long, and the number appears in the text.
    void foreignDescriptionIsNotShown() {
        const QByteArray bytes("-8\x01RVF some other program", 25);
        QTextDocument doc;
        QString error;
        QVERIFY(!LoadDescription(bytes, doc, &error));
        QCOMPARE(error, UnreadableDescriptionNotice(bytes.size()));
        QVERIFY(error.startsWith(
            QStringLiteral("Описание сохранено в формате, который программа не показывает")));
        QVERIFY(error.contains(QStringLiteral("25")));
    }

    // A base cannot make the program read the user's files or anything else:
    // only the description's own pictures are ever shown or stored.
    void outsideImagesLoadNothing_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("absolute path") << "%1";
        QTest::newRow("file url") << "file://%1";
        QTest::newRow("relative path") << "../%2";
        QTest::newRow("web address") << "http://example.org/x.png";
        QTest::newRow("data address")
            << QString("data:image/png;base64," +
                       QString::fromLatin1(Encoded(Picture(7, 5, Qt::red), "png").toBase64()));
    }
    // The same source is used as a stylesheet link, a body background and an img. Layout and
    // painting make the document ask for its resources. The shown image must not have the secret
    // picture's 7×5 size, and storing must write no pictures.
    void outsideImagesLoadNothing() {
        QFETCH(QString, source);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("secret.png"));
        QVERIFY(Picture(7, 5, Qt::red).save(file));
        const QDir cwd = QDir::current();
        QDir::setCurrent(dir.path() + QStringLiteral("/"));
        QString src = source;
        // For a folder /tmp/abc, %2 becomes abc/secret.png, so the source "../abc/secret.png"
        // reaches the file from the current folder /tmp/abc/.
        src.replace("%1", file).replace("%2", QFileInfo(dir.path()).fileName() + "/secret.png");
        const QByteArray in = Container(
            QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1\"/></head>"
                           "<body background=\"%1\"><p>a<img src=\"%1\" />b</p></body></html>")
                .arg(src));
        QTextDocument doc;
        QVERIFY(LoadDescription(in, doc, nullptr));
        doc.setTextWidth(300);
        (void)doc.size(); // lays out, painting sizes from the images
        QImage canvas(300, 200, QImage::Format_RGB32);
        QPainter painter(&canvas);
        doc.drawContents(&painter);
        painter.end();
        QDir::setCurrent(cwd.path());
        const QVariant shown = doc.resource(QTextDocument::ImageResource, QUrl(src));
        QVERIFY(shown.value<QImage>().size() != QSize(7, 5));
        QVERIFY(Parse(SaveDescription(doc)).Pictures.isEmpty());
    }

    void rtfText_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("skipped");
        QTest::newRow("paragraphs")
            << QByteArray("{\\rtf1\\ansi one\\par two\\par\r\n}") << "one\ntwo" << false;
        QTest::newRow("empty paragraph kept")
            << QByteArray("{\\rtf1 a\\par\\par b}") << "a\n\nb" << false;
        QTest::newRow("windows-1251 bytes")
            << QByteArray("{\\rtf1\\ansicpg1251 \\'d4\\'e8\\'eb\\'fc\\'ec \xe0}") << "Фильм а"
            << false;
        QTest::newRow("unicode with fallback")
            << QByteArray("{\\rtf1\\uc1 \\u1046?\\u-3913\\'3f x\\uc2\\u20013 ab}")
            << QString::fromUtf8("Ж\uF0B7 x中") << false;
        QTest::newRow("C1 controls and lone surrogates dropped, pairs kept")
            << QByteArray("{\\rtf1 a\\u140?b\\u55357?c\\u55357?\\u56832?d\\u56832?}")
            << QString::fromUtf8("abc\U0001F600d") << false;
        // \~ becomes a no-break space, \- (an optional hyphen) disappears, \line becomes U+2028
        // and \tab becomes a tab.
        QTest::newRow("escapes and symbols")
            << QByteArray("{\\rtf1 a\\{b\\}c\\\\d\\~e\\-f\\emdash\\tab g\\line h}")
            << QString::fromUtf8("a{b}c\\d\u00A0ef\u2014\tg\u2028h") << false;
        QTest::newRow("tables and info skipped")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
                          "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}text}")
            << "text" << false;
        QTest::newRow("unknown optional destination")
            << QByteArray("{\\rtf1 a{\\*\\unknowndest hidden{\\inner x}}b}") << "ab" << false;
        QTest::newRow("field shows its result")
            << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt site}}}")
            << "site" << false;
        QTest::newRow("table")
            << QByteArray(
                   "{\\rtf1 \\trowd\\cellx1000\\cellx2000 \\intbl a\\cell b\\cell\\row after}")
            << "a\tb\t\nafter" << true;
        QTest::newRow("object")
            << QByteArray("{\\rtf1 a{\\object\\objemb{\\*\\objdata 0102}{\\result r}}b}") << "ab"
            << true;
        QTest::newRow("metafile picture")
            << QByteArray("{\\rtf1 a{\\pict\\wmetafile8\\picw10\\pich10 0102}b}") << "ab" << true;
        QTest::newRow("word's fallback picture")
            << QByteArray("{\\rtf1 a{\\nonshppict{\\pict\\wmetafile8 0102}}b}") << "ab" << false;
        QTest::newRow("binary run")
            << QByteArray("{\\rtf1 a{\\*\\blob\\bin3 }}}}b}") << "ab" << false;
        QTest::newRow("text after the closing brace") << QByteArray("{\\rtf1 a}b") << "a" << false;
    }
    // dropped starts as the opposite of the expected value, so the test passes only if the loader
    // writes the flag in both directions. toRawText keeps U+2028 and the no-break space, which
    // toPlainText would change. Plain-text extraction must agree with the loaded document.
    void rtfText() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QFETCH(bool, skipped);
        QTextDocument doc;
        QString error;
        bool dropped = !skipped;
        QVERIFY2(LoadDescription(rtf, doc, &error, &dropped), qPrintable(error));
        QCOMPARE(doc.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), text);
        QCOMPARE(dropped, skipped);
        QCOMPARE(DescriptionPlainText(rtf), doc.toPlainText());
    }

    // A read RTF text stores as a container that loads with the same
    // paragraphs, an empty last one after pictures included.
    void rtfStoresAsRead_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::newRow("empty last paragraph") << QByteArray("{\\rtf1 x\\par\\par}");
        QTest::newRow("pictures before an empty paragraph")
            << ("{\\rtf1{\\fonttbl{\\f0 A\\'00B;}}\\f0 {\\pict\\pngblip " +
                Encoded(Picture(3, 2, Qt::red), "PNG").toHex() + "}a\\par\\par}");
    }
    // After one store and load, the raw text and block count must match, including an empty last
    // paragraph. The font family is only checked when the first fragment has one.
    void rtfStoresAsRead() {
        QFETCH(QByteArray, rtf);
        QTextDocument doc;
        QVERIFY(LoadDescription(rtf, doc, nullptr));
        QTextDocument again;
        QVERIFY(LoadDescription(SaveDescription(doc), again, nullptr));
        QCOMPARE(again.toRawText(), doc.toRawText());
        QCOMPARE(again.blockCount(), doc.blockCount());
        const QStringList families =
            doc.begin().begin().fragment().charFormat().fontFamilies().toStringList();
        if (!families.isEmpty())
            QCOMPARE(families, QStringList(QStringLiteral("AB")));
    }

    void rtfFormatting() {
        const QByteArray rtf =
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman\\fcharset204 Times "
            "New Roman;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
            "\\pard\\qc\\li600 {\\b bold}{\\i italic}{\\ul under\\ulnone plain}{\\strike gone}"
            "\\par\\pard\\qr{\\f1\\fs40 big}{\\cf1\\highlight2 red}\\par\\pard\\qj\\fi-300 last}";
        QTextDocument doc;
        QVERIFY(ReadRtf(rtf, doc, nullptr));
        QVERIFY(FormatAt(doc, "bold").font().bold());
        QVERIFY(!FormatAt(doc, "italic").font().bold());
        QVERIFY(FormatAt(doc, "italic").fontItalic());
        QVERIFY(FormatAt(doc, "under").fontUnderline());
        QVERIFY(!FormatAt(doc, "plain").fontUnderline());
        QVERIFY(FormatAt(doc, "gone").fontStrikeOut());
        QCOMPARE(FormatAt(doc, "bold").fontFamilies().toStringList(), QStringList{"Arial"});
        QCOMPARE(FormatAt(doc, "bold").fontPointSize(), 12.0);
        QCOMPARE(FormatAt(doc, "big").fontFamilies().toStringList(),
                 QStringList{"Times New Roman"});
        QCOMPARE(FormatAt(doc, "big").fontPointSize(), 20.0);
        QCOMPARE(FormatAt(doc, "red").foreground().color(), QColor(255, 0, 0));
        QCOMPARE(FormatAt(doc, "red").background().color(), QColor(0, 0, 255));
        QCOMPARE(doc.blockCount(), 3);
        QCOMPARE(doc.findBlockByNumber(0).blockFormat().alignment(), Qt::AlignHCenter);
        QCOMPARE(doc.findBlockByNumber(0).blockFormat().leftMargin(), 40.0);
        QCOMPARE(doc.findBlockByNumber(1).blockFormat().alignment(), Qt::AlignRight);
        QCOMPARE(doc.findBlockByNumber(1).blockFormat().leftMargin(), 0.0);
        QCOMPARE(doc.findBlockByNumber(2).blockFormat().alignment(), Qt::AlignJustify);
        QCOMPARE(doc.findBlockByNumber(2).blockFormat().textIndent(), -20.0);
    }

    // A damaged font table must not put control bytes or a backslash into a
    // font name: the stored HTML would then read back with extra paragraphs.
    void rtfDamagedFontNameStoresSameText() {
        static const char raw[] = "{\\rtf1 {\\fonttbl{\\f0\0\1 Ar\2ial\\\\;}}\\f0\\par\\par 0}";
        const QByteArray rtf(raw, sizeof raw - 1);
        QTextDocument doc;
        QVERIFY(ReadRtf(rtf, doc, nullptr));
        QCOMPARE(doc.toPlainText(), QStringLiteral("\n\n0"));
        QTextDocument again;
        QVERIFY(LoadDescription(SaveDescription(doc), again, nullptr));
        QCOMPARE(again.toPlainText(), doc.toPlainText());
        QCOMPARE(FormatAt(again, "0").fontFamilies().toStringList(), QStringList{"Arial"});
    }

    // A picture written straight into the outermost group ends with the text.
    void rtfPictureInOutermostGroup() {
        QTextDocument doc;
        QVERIFY(ReadRtf("{\\rtf1 a\\par\\pict\\jpegblip 0102}", doc, nullptr));
        QCOMPARE(DescriptionPictureNames(doc).size(), 1);
        QCOMPARE(doc.blockCount(), 2);
    }

    // A CRLF is placed inside the JPEG's hex digits, which the reader must step over. \picwgoal480
    // and \pichgoal300 in twips divided by 15 give 32×20. The \shppict PNG is read and the
    // \nonshppict fallback is ignored, so nothing counts as dropped. On storing, the PNG becomes a
    // 6×3 JPEG.
    void rtfPictures() {
        const QByteArray jpeg = Encoded(Picture(16, 10, Qt::red), "jpeg", 30);
        const QByteArray png = Encoded(Picture(6, 3, Qt::blue), "png");
        const QByteArray rtf =
            "{\\rtf1 a{\\pict\\jpegblip\\picw16\\pich10\\picwgoal480\\pichgoal300 " +
            Hex(jpeg).insert(20, "\r\n") + "}b{\\*\\shppict{\\pict\\pngblip " + Hex(png) +
            "}}{\\nonshppict{\\pict\\wmetafile8 00}}c}";
        QTextDocument doc;
        bool skipped = true;
        QVERIFY(ReadRtf(rtf, doc, nullptr, &skipped));
        QVERIFY(!skipped);
        const QList<QTextImageFormat> images = Images(doc);
        QCOMPARE(images.size(), 2);
        QCOMPARE(images[0].width(), 32.0);
        QCOMPARE(images[0].height(), 20.0);
        QCOMPARE(DescriptionPictureBytes(doc, images[0].name()), jpeg);
        const TParsed parsed = Parse(SaveDescription(doc));
        QCOMPARE(parsed.Pictures.size(), 2);
        QCOMPARE(parsed.Pictures[0].second, jpeg);
        QCOMPARE(QImage::fromData(parsed.Pictures[1].second, "JPEG").size(), QSize(6, 3));
    }

    // Rows cover a \bin length past the end, a negative \bin, 5000 nested groups, and a header
    // that is not \rtf1.
    void damagedRtf_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::newRow("binary run past the end") << QByteArray("{\\rtf1 a\\bin999 xyz}");
        QTest::newRow("negative binary run") << QByteArray("{\\rtf1 a\\bin-5 xyz}");
        QTest::newRow("nesting too deep")
            << (QByteArray("{\\rtf1 ") + QByteArray(5000, '{') + "x" + QByteArray(5000, '}'));
        QTest::newRow("no rtf") << QByteArray("{\\rtx1 a}");
    }
    // Each failure clears the document and gives a non-empty error.
    void damagedRtf() {
        QFETCH(QByteArray, rtf);
        QTextDocument doc;
        doc.setPlainText("before");
        QString error;
        QVERIFY(!ReadRtf(rtf, doc, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(doc.isEmpty());
    }

    // The film edit dialog's road: a description is stored again only when
    // the document changed, and one the program cannot show only after the
    // user agreed to replace it.
    void sessionStoresOnlyChanges_data() {
        QTest::addColumn<QByteArray>("unpacked");
        QTest::addColumn<bool>("kept");
        QTest::newRow("none") << QByteArray() << false;
        QTest::newRow("ours") << Container("<p>Текст</p>") << false;
        QTest::newRow("rtf") << QByteArray("{\\rtf1 \\'d2\\'e5\\'ea\\'f1\\'f2}") << false;
        QTest::newRow("rtf with a table")
            << QByteArray("{\\rtf1 \\trowd\\cellx100\\intbl a\\cell\\row}") << true;
        QTest::newRow("foreign") << QByteArray("-8\x01RVF text", 12) << true;
        QTest::newRow("damaged container") << QByteArray("KLD1\x05", 5) << true;
    }
    // The description is packed before the session sees it. DescriptionOffset starts at 123, so
    // the later check shows a store resets it to 0.
    void sessionStoresOnlyChanges() {
        QFETCH(QByteArray, unpacked);
        QFETCH(bool, kept);
        TFilmType film;
        film.Description = unpacked.isEmpty() ? QByteArray() : PackDescription(unpacked);
        film.DescriptionSize = int32_t(film.Description.size());
        film.DescriptionOffset = 123;
        const QByteArray stored = film.Description;
        QTextDocument doc;
        TDescriptionSession session;
        session.Load(film, doc);
        QCOMPARE(session.Kept(), kept);
        QCOMPARE(session.Notice().isEmpty(), !kept);

        // Unchanged: the copy keeps its bytes.
        QVERIFY(!session.Store(film, doc));
        QCOMPARE(film.Description, stored);

        // Changed: only after a kept description was agreed to be replaced.
        QTextCursor(&doc).insertText(QStringLiteral("новое "));
        if (kept) {
            QVERIFY(!session.Store(film, doc));
            QCOMPARE(film.Description, stored);
            session.Replace();
        }
        QVERIFY(session.Store(film, doc));
        QCOMPARE(film.DescriptionSize, int32_t(film.Description.size()));
        QCOMPARE(film.DescriptionOffset, 0);
        // The newly stored block unpacks to the program's own container, whatever kind was loaded.
        const QByteArray now = DecompressBlock(film.Description);
        QCOMPARE(int(DetectDescriptionKind(now)), int(TDescriptionKind::Kld1));
        QVERIFY(DescriptionPlainText(now).startsWith(QStringLiteral("новое ")));
    }

    // XOR-ing one byte of the packed block spoils it. The session then keeps the bytes, leaves the
    // document empty, and gives a notice that opens with "Описание повреждено: " followed by the
    // unpacking error.
    void sessionDamagedBlockShowsZlibMessage() {
        TFilmType film;
        film.Description = PackDescription(Container("<p>x</p>"));
        film.Description[3] = char(film.Description[3] ^ 0x5A);
        film.DescriptionSize = int32_t(film.Description.size());
        QTextDocument doc;
        TDescriptionSession session;
        session.Load(film, doc);
        QVERIFY(session.Kept());
        QVERIFY2(session.Notice().startsWith(QStringLiteral("Описание повреждено: ")),
                 qPrintable(session.Notice()));
        QVERIFY(doc.isEmpty());
    }

    // Clearing the whole document counts as a change that removes the description, leaving empty
    // bytes and a size of 0.
    void sessionEmptiedDocumentDropsTheDescription() {
        TFilmType film;
        film.Description = PackDescription(Container("<p>x</p>"));
        film.DescriptionSize = int32_t(film.Description.size());
        QTextDocument doc;
        TDescriptionSession session;
        session.Load(film, doc);
        QTextCursor c(&doc);
        c.select(QTextCursor::Document);
        c.removeSelectedText();
        QVERIFY(session.Store(film, doc));
        QVERIFY(film.Description.isEmpty());
        QCOMPARE(film.DescriptionSize, 0);
    }

    // A cut text shows what was read and counts as content the reader
    // dropped, so its bytes are not replaced unasked.
    void truncatedRtfKeepsWhatWasRead() {
        QTextDocument doc;
        bool skipped = false;
        QVERIFY(ReadRtf("{\\rtf1 {\\b abc", doc, nullptr, &skipped));
        QCOMPARE(doc.toPlainText(), QStringLiteral("abc"));
        QVERIFY(skipped);
        QVERIFY(ReadRtf("{\\rtf1 {\\b abc}}", doc, nullptr, &skipped));
        QVERIFY(!skipped);
    }
};

QTEST_MAIN(TestDescription)
#include "tst_description.moc"
