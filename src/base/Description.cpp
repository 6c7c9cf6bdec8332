/*
 * Reads and writes film descriptions as the "KLD1" container, hands RTF to ReadRtf, and keeps each
 * document's pictures in a name-to-bytes map held as a dynamic property of the QTextDocument,
 * beside the image resources the text shows. Loading resets the document, registers the stored
 * pictures as resources first and then imports the HTML through a staging document, so every image
 * name resolves before layout. Saving walks the picture names in document order, encodes the HTML
 * as Windows-1251 with character references, and writes bytes for each picture, making a JPEG from
 * the resource when the map holds none. Settle ends each load, leaving the document unmodified and
 * with no undo history.
 */
#include "Description.h"

#include "Errors.h"
#include "PlatformUtils.h"
#include "RtfReader.h"
#include "Stream.h"
#include "Win1251.h"

#include <QPainter>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <QVariantMap>

namespace {

const QByteArray kMagic = QByteArrayLiteral("KLD1");
// The document's pictures: name -> the bytes it is stored with (empty while a
// pasted or converted picture has no JPEG bytes yet; its image is then the
// document's resource).
const char* const kPicturesProperty = "kinoDescriptionPictures";

// An unset property gives an empty map, so a fresh document has no pictures.
QVariantMap PictureTable(const QTextDocument& doc) {
    return doc.property(kPicturesProperty).toMap();
}

void SetPictureTable(QTextDocument& doc, const QVariantMap& table) {
    doc.setProperty(kPicturesProperty, table);
}

bool IsJpeg(const QByteArray& bytes) {
    return bytes.startsWith(QByteArray("\xFF\xD8\xFF", 3));
}

// What a picture that does not decode shows: an empty frame.
const QImage& EmptyFrame() {
    // Built once on first use and returned by reference for every picture that fails to decode and
    // every resource a staging document or view asks for.
    static const QImage frame = [] {
        QImage image(48, 36, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawRect(0, 0, image.width() - 1, image.height() - 1);
        return image;
    }();
    return frame;
}

QString NewPictureName(const QVariantMap& table) {
    // Starting past the table's size usually finds a free name at once: with picture1 and picture2
    // it tries picture3. Taken names are skipped, and the loop ends because the table is finite.
    for (int n = table.size() + 1;; ++n) {
        const QString name = QStringLiteral("picture%1").arg(n);
        if (!table.contains(name))
            return name;
    }
}

// The HTML in Windows-1251; what the code page cannot hold becomes a numeric
// character reference, so no character is lost.
QByteArray EncodeHtml(const QString& html) {
    // Relies on EncodeTo writing one byte per UTF-16 unit, so plain[i] is the byte for html[i].
    QByteArray plain(html.size(), Qt::Uninitialized);
    Win1251::EncodeTo(html.constData(), html.size(), plain.data());
    QByteArray out;
    out.reserve(plain.size());
    for (qsizetype i = 0; i < html.size(); ++i) {
        // A '?' in the bytes where the text holds none marks a character the code page lacks.
        if (plain[i] != '?' || html[i] == QLatin1Char('?')) {
            out += plain[i];
            continue;
        }
        char32_t code = html[i].unicode();
        // A surrogate pair is one character: its code point is written once and the low half
        // skipped, so U+1F600 becomes "&#128512;".
        if (html[i].isHighSurrogate() && i + 1 < html.size() && html[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(html[i], html[i + 1]);
            ++i;
        }
        out += "&#" + QByteArray::number(uint(code)) + ';';
    }
    return out;
}

// A little-endian reader over the container that refuses any length or
// count larger than what is left.
class TContainerReader {
public:
    explicit TContainerReader(const QByteArray& bytes) : m_bytes(bytes) {}
    qsizetype Left() const { return m_bytes.size() - m_pos; }
    // Assembles the value little-endian; a short read leaves the value and the position unchanged.
    bool Int32(qint32& value) {
        if (Left() < 4)
            return false;
        const auto* p = reinterpret_cast<const uchar*>(m_bytes.constData() + m_pos);
        value =
            qint32(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
        m_pos += 4;
        return true;
    }
    bool Bytes(qint32 count, QByteArray& out) {
        if (count < 0 || count > Left())
            return false;
        out = m_bytes.mid(m_pos, count);
        m_pos += count;
        return true;
    }
    // An int32 length, then that many bytes; a length that is negative, above Limit or past the
    // end fails.
    bool Block(QByteArray& out, qint32 limit = INT32_MAX) {
        qint32 n = 0;
        return Int32(n) && n <= limit && Bytes(n, out);
    }
    // Unchecked: callers skip only bytes known to be there, as the magic that
    // DetectDescriptionKind has already matched.
    void Skip(qsizetype n) { m_pos += n; }

private:
    // Only a reference: the array must outlive the reader.
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

struct TStoredPicture {
    QString Name;
    QByteArray Bytes;
};

bool ParseContainer(const QByteArray& bytes, QString& html, QList<TStoredPicture>& pictures) {
    TContainerReader in(bytes);
    in.Skip(kMagic.size());
    QByteArray htmlBytes;
    qint32 count = 0;
    // Each picture needs at least its two int32 lengths, so a count above an eighth of what is
    // left cannot fit and is refused before the loop; with 20 bytes left at most 2 pictures pass.
    if (!in.Block(htmlBytes) || !in.Int32(count) || count < 0 || count > in.Left() / 8)
        return false;
    html = Win1251::Decode(htmlBytes);
    for (qint32 i = 0; i < count; ++i) {
        TStoredPicture p;
        QByteArray name;
        // The stored string form holds at most 32768 bytes.
        if (!in.Block(name, 32768) || !in.Block(p.Bytes))
            return false;
        p.Name = Win1251::Decode(name);
        pictures.append(std::move(p));
    }
    return true;
}

// A document that resolves every resource to the empty frame: HTML is read
// into it, so no image, style sheet or background address of the HTML is
// ever opened.
class TStagingDocument : public QTextDocument {
protected:
    QVariant loadResource(int type, const QUrl&) override { return DescriptionLoadResource(type); }
};

void ImportHtml(const QString& html, QTextDocument& doc) {
    TStagingDocument staging;
    // The same default font, so text without an explicit font keeps its size when copied over.
    staging.setDefaultFont(doc.defaultFont());
    staging.setHtml(html);
    // The target is empty after the reset, so the fragment becomes its whole content; the staging
    // document is dropped on return.
    QTextCursor(&doc).insertFragment(QTextDocumentFragment(&staging));
    // A picture name the description does not hold shows the empty frame;
    // a resource of the document's own is found before anything is loaded.
    const QVariantMap table = PictureTable(doc);
    for (const QString& name : DescriptionPictureNames(doc))
        if (!table.contains(name))
            doc.addResource(QTextDocument::ImageResource, QUrl(name), EmptyFrame());
}

void Settle(QTextDocument& doc) {
    // Loading is not an edit: no undo step, and an unmodified flag so TDescriptionSession::Store
    // writes nothing back unless the user changes the text.
    doc.clearUndoRedoStacks();
    doc.setModified(false);
}

} // namespace

TDescriptionKind DetectDescriptionKind(const QByteArray& unpacked) {
    // Checked in this order: no bytes, then the magic, then the RTF prefix; anything else is
    // foreign.
    if (unpacked.isEmpty())
        return TDescriptionKind::Empty;
    if (unpacked.startsWith(kMagic))
        return TDescriptionKind::Kld1;
    if (unpacked.startsWith("{\\rtf"))
        return TDescriptionKind::Rtf;
    return TDescriptionKind::Foreign;
}

QVariant DescriptionLoadResource(int type) {
    if (type == QTextDocument::ImageResource)
        return EmptyFrame();
    return QString();
}

void ResetDescriptionDocument(QTextDocument& doc) {
    doc.clear();
    SetPictureTable(doc, {});
}

QString AddStoredPicture(QTextDocument& doc, const QString& wanted, const QByteArray& bytes) {
    QVariantMap table = PictureTable(doc);
    // A given name is used as it is and replaces any entry of that name.
    const QString name = wanted.isEmpty() ? NewPictureName(table) : wanted;
    const QImage image = QImage::fromData(bytes);
    // Bytes that do not decode still go into the table and are saved unchanged; only the display
    // uses the frame.
    doc.addResource(QTextDocument::ImageResource, QUrl(name),
                    image.isNull() ? EmptyFrame() : image);
    table.insert(name, bytes);
    SetPictureTable(doc, table);
    return name;
}

QString AddDescriptionImage(QTextDocument& doc, const QImage& image) {
    if (image.isNull())
        return {};
    QVariantMap table = PictureTable(doc);
    const QString name = NewPictureName(table);
    doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    // Empty bytes mark a picture still to be made JPEG, by PicturesToJPEG or on save.
    table.insert(name, QByteArray());
    SetPictureTable(doc, table);
    return name;
}

QString AddDescriptionPicture(QTextDocument& doc, const QByteArray& bytes) {
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return {};
    // JPEG bytes are stored verbatim; any other decodable format is kept as the decoded image and
    // converted later.
    if (IsJpeg(bytes))
        return AddStoredPicture(doc, {}, bytes);
    return AddDescriptionImage(doc, image);
}

QStringList DescriptionPictureNames(const QTextDocument& doc) {
    QStringList names;
    QSet<QString> seen;
    // Visits every fragment of every block; the set keeps only the first occurrence of a name, so
    // the order is the text's.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            if (!seen.contains(name)) {
                seen.insert(name);
                names.append(name);
            }
        }
    }
    return names;
}

QByteArray DescriptionPictureBytes(const QTextDocument& doc, const QString& name) {
    const QVariantMap table = PictureTable(doc);
    const auto it = table.constFind(name);
    if (it == table.constEnd())
        return {};
    const QByteArray bytes = it->toByteArray();
    if (!bytes.isEmpty())
        return bytes;
    // A picture with no stored bytes is encoded from the image resource the document holds.
    return ImageToJPEG(doc.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>());
}

void PicturesToJPEG(QTextDocument& doc) {
    QVariantMap table = PictureTable(doc);
    bool changed = false;
    // Only pictures the text shows and the table lists with empty bytes are converted; the table
    // is written back once, and only when something changed.
    for (const QString& name : DescriptionPictureNames(doc)) {
        auto it = table.find(name);
        if (it == table.end() || !it->toByteArray().isEmpty())
            continue;
        *it = DescriptionPictureBytes(doc, name);
        changed = true;
    }
    if (changed)
        SetPictureTable(doc, table);
}

QByteArray SaveDescription(const QTextDocument& doc) {
    QString html = doc.toHtml();
    // The bytes are Windows-1251, whatever the exporter wrote.
    html.replace(QLatin1String("<meta charset=\"utf-8\" />"),
                 QLatin1String("<meta charset=\"windows-1251\" />"));
    const QVariantMap table = PictureTable(doc);
    QStringList names = DescriptionPictureNames(doc);
    // Names the text shows but the table lacks, such as a missing picture shown as the empty frame
    // after import, are not written; table entries the text no longer shows are left out too.
    names.removeIf([&](const QString& n) { return !table.contains(n); });

    TMemoryStream out;
    out.WriteBytes(kMagic);
    const QByteArray htmlBytes = EncodeHtml(html);
    // Field order matches what ParseContainer reads: HTML length and bytes, picture count, then
    // name, length and bytes for each picture.
    out.WriteInt32(int32_t(htmlBytes.size()));
    out.WriteBytes(htmlBytes);
    out.WriteInt32(int32_t(names.size()));
    for (const QString& name : names) {
        const QByteArray bytes = DescriptionPictureBytes(doc, name);
        WriteStr(out, name);
        out.WriteInt32(int32_t(bytes.size()));
        out.WriteBytes(bytes);
    }
    return out.Data();
}

bool LoadDescription(const QByteArray& unpacked, QTextDocument& doc, QString* error,
                     bool* skipped) {
    if (skipped)
        *skipped = false;
    // Reset first, so no earlier content or picture survives into the new description.
    ResetDescriptionDocument(doc);
    QString message;
    bool ok = true;
    switch (DetectDescriptionKind(unpacked)) {
    case TDescriptionKind::Empty:
        break;
    case TDescriptionKind::Foreign:
        message = UnreadableDescriptionNotice(unpacked.size());
        ok = false;
        break;
    case TDescriptionKind::Rtf:
        ok = ReadRtf(unpacked, doc, &message, skipped);
        break;
    case TDescriptionKind::Kld1: {
        QString html;
        QList<TStoredPicture> pictures;
        if (!ParseContainer(unpacked, html, pictures)) {
            message = QStringLiteral("Описание повреждено");
            ok = false;
            break;
        }
        // Pictures are registered before the HTML is imported, so ImportHtml finds their names in
        // the table and gives them no empty frame.
        for (const TStoredPicture& p : pictures)
            AddStoredPicture(doc, p.Name, p.Bytes);
        ImportHtml(html, doc);
        break;
    }
    }
    if (!ok) {
        // A failed RTF read may have filled part of the document; it is emptied again so a failure
        // always leaves it empty.
        ResetDescriptionDocument(doc);
        if (error)
            *error = message;
    }
    // Runs after success and failure alike.
    Settle(doc);
    return ok;
}

QString DescriptionPlainText(const QByteArray& unpacked) {
    QTextDocument doc;
    QString error;
    // A private document leaves the caller's editor untouched; any failure gives an empty string.
    if (!LoadDescription(unpacked, doc, &error))
        return {};
    return doc.toPlainText();
}

QString UnreadableDescriptionNotice(qsizetype size) {
    return QStringLiteral("Описание сохранено в формате, который программа не показывает") +
           QStringLiteral(" (размер в байтах: %1)").arg(size);
}
