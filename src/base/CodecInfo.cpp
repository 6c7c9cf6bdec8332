/*
 * Loads and saves a binary file of codec descriptions with their pictures. A 16-byte header
 * (magic, entry count, picture count, offset of the pictures) is followed by the entries, each
 * with five stored strings, an id, an audio byte and a picture index, and then by the pictures as
 * length-prefixed BMP file images. Reading checks counts and lengths against the stream size
 * before allocating and throws EReadError through Damaged. Saving builds the whole file in memory
 * and writes it through QSaveFile. StoredFormBmp rewrites an imported bitmap into the plain
 * 40-byte-header form, and ToImage decodes it while keeping 32-bit alpha.
 */
#include "CodecInfo.h"

#include "Errors.h"
#include "MyFileStream.h"
#include "Stream.h"
#include "Win1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

namespace {

// A stream that does not start with these four bytes is read as no codec file at all:
// ReadCodecInfo clears the lists without an error.
const QByteArray kMagic("Lmpt");
constexpr qint64 kHeaderSize = 16;
// Five stored-string lengths, the id, the audio flag and the picture index.
constexpr qint64 kMinEntrySize = 5 * 4 + 4 + 1 + 4;
// Longer stored strings read back as empty and derail the rest of the file.
constexpr qsizetype kMaxStoredString = 32768;

[[noreturn]] void Damaged(const QString& fileName, const QString& what) {
    throw EReadError(
        QStringLiteral("Файл описаний кодеков «%1» повреждён: %2.").arg(fileName, what));
}

uint32_t U32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<uint32_t>(b.constData() + at);
}

uint16_t U16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<uint16_t>(b.constData() + at);
}

// The limit applies to the encoded bytes, so longer text is cut to kMaxStoredString bytes on save.
void WriteText(TStream& s, const QString& text) {
    WriteStrBytes(s, Win1251::Encode(text).left(kMaxStoredString));
}

// A path that does not exist has an empty canonical path, so it never matches, not even another
// missing path.
bool SameFolder(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

void PutU32(QByteArray& b, qsizetype at, uint32_t v) {
    qToLittleEndian(v, b.data() + at);
}

QByteArray LittleEndian32(uint32_t v) {
    QByteArray b(4, '\0');
    PutU32(b, 0, v);
    return b;
}

// A bitmap file image in the form pictures are stored in: a 14-byte file
// header, the 40-byte information header, the colour table and the pixel bits
// right after it. Core headers and the newer longer headers are rewritten; a
// 32-bit picture with the usual blue-green-red-alpha masks becomes a plain
// 32-bit one. RLE pictures, and images that do not parse, stay as they are.
QByteArray StoredFormBmp(const QByteArray& b) {
    // 26 bytes reach the last field the core-header branch reads, the bit count at offset 24.
    if (b.size() < 26 || !b.startsWith("BM"))
        return b;
    const qint64 headerSize = U32(b, 14);
    const qint64 bitsOffset = U32(b, 10);
    QByteArray info(40, '\0');
    QByteArray table;
    qint64 width, height;
    int bits;
    // A 12-byte core header holds a 16-bit width, height and bit count; its colour table of 2^bits
    // triples for up to 8 bits becomes quads, so at 8 bits 768 bytes become 1024.
    if (headerSize == 12) {
        width = U16(b, 18);
        height = U16(b, 20);
        bits = U16(b, 24);
        const qint64 colours = bits <= 8 ? qint64(1) << bits : 0;
        if (26 + colours * 3 > b.size())
            return b;
        for (qint64 i = 0; i < colours; ++i)
            table.append(b.mid(26 + 3 * i, 3)).append('\0'); // triples become quads
        // The new header starts as zeros, meaning compression 0 and no colour counts; the header
        // size and image size are set further down.
        PutU32(info, 4, uint32_t(width));
        PutU32(info, 8, uint32_t(height));
        qToLittleEndian<uint16_t>(1, info.data() + 12);
        qToLittleEndian<uint16_t>(uint16_t(bits), info.data() + 14);
    } else if (headerSize >= 40 && 14 + headerSize <= b.size()) {
        info = b.mid(14, 40);
        width = int32_t(U32(b, 18));
        height = int32_t(U32(b, 22));
        bits = U16(b, 28);
        const uint32_t compression = U32(b, 30);
        const qint64 used = U32(b, 46);
        if (compression == 3) {
            // The masks follow a 40-byte header and lie at the same place
            // inside the longer ones.
            if (54 + 12 > b.size())
                return b;
            table = b.mid(54, 12);
            // The colour count is cleared, and the three masks travel as the table with
            // compression 3, unless they are the plain 32-bit masks, in which case both are
            // dropped.
            PutU32(info, 32, 0);
            if (bits == 32 && table == LittleEndian32(0x00FF0000) + LittleEndian32(0x0000FF00) +
                                           LittleEndian32(0x000000FF)) {
                table.clear();
                PutU32(info, 16, 0);
            }
        } else if (compression == 0) {
            // The table size is the stated colour count times 4, else 2^bits quads for up to 8
            // bits, else none; for example, 4 bits with a count of 0 gives 64 bytes.
            const qint64 t = used ? used * 4 : bits <= 8 ? (qint64(1) << bits) * 4 : 0;
            if (14 + headerSize + t > b.size())
                return b;
            table = b.mid(14 + headerSize, t);
        } else {
            return b;
        }
    } else {
        return b;
    }
    const bool knownDepth =
        bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    const qint64 rows = height < 0 ? -height : height;
    if (!knownDepth || width <= 0 || rows == 0 || width > 0x8000 || rows > 0x8000)
        return b;
    // Rows are padded to 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes a row.
    const qint64 pixelBytes = (bits * width + 31) / 32 * 4 * rows;
    if (bitsOffset + pixelBytes > b.size())
        return b;
    PutU32(info, 0, 40);
    PutU32(info, 20, uint32_t(pixelBytes));
    // The pixel bits go right after the table, so the new offset is 54 plus the table, and any gap
    // before the old offset is dropped.
    const qint64 headers = 54 + table.size();
    QByteArray out("BM");
    out += LittleEndian32(uint32_t(headers + pixelBytes));
    out += LittleEndian32(0); // the two reserved words
    out += LittleEndian32(uint32_t(headers));
    out += info + table + b.mid(bitsOffset, pixelBytes);
    return out;
}

} // namespace

// ---- pictures -----------------------------------------------------------------

TCodecPicture TCodecPicture::FromStored(const QByteArray& fileImage) {
    TCodecPicture p;
    p.m_bmp = fileImage;
    return p;
}

TCodecPicture TCodecPicture::FromBmp(const QByteArray& fileImage) {
    // Rewrites first, then checks that the result decodes; an image that StoredFormBmp leaves
    // unchanged is still accepted if it decodes.
    TCodecPicture p = FromStored(StoredFormBmp(fileImage));
    if (!fileImage.startsWith("BM") || p.ToImage().isNull())
        throw EReadError(QStringLiteral("Это не точечный рисунок BMP."));
    return p;
}

TCodecPicture TCodecPicture::FromBmpFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(
            QStringLiteral("Не удалось открыть файл «%1»: %2").arg(fileName, file.errorString()));
    // Codec pictures are small; a file this large is not one.
    if (file.size() > 64 * 1024 * 1024)
        throw EReadError(QStringLiteral("Файл «%1» слишком велик для картинки.").arg(fileName));
    return FromBmp(file.readAll());
}

QImage TCodecPicture::ToImage() const {
    const QByteArray& b = m_bmp;
    // Uncompressed 32-bit pictures carry alpha in their fourth byte, which the
    // generic decoder drops; the previews blend with it.
    if (b.size() >= 54 && b.startsWith("BM") && U32(b, 14) >= 40 && U16(b, 28) == 32 &&
        U32(b, 30) == 0) {
        // This path is taken only when the pixel bits fit in the buffer; otherwise the generic
        // decoder gets the image.
        const int32_t width = int32_t(U32(b, 18));
        const int32_t height = int32_t(U32(b, 22));
        const qint64 bits = U32(b, 10);
        const qint64 rows = height < 0 ? -qint64(height) : height;
        if (width > 0 && width <= 0x8000 && rows > 0 && rows <= 0x8000 &&
            bits + qint64(width) * 4 * rows <= b.size()) {
            QImage image(width, int(rows), QImage::Format_ARGB32);
            for (int y = 0; y < rows; ++y) {
                // A positive height stores rows bottom-up, so with 2 rows, output row 0 reads
                // stored row 1.
                const int src = height < 0 ? y : int(rows) - 1 - y;
                const char* line = b.constData() + bits + qint64(src) * width * 4;
                auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
                // Read little-endian, the bytes B, G, R, A form 0xAARRGGBB, the layout of QRgb.
                for (int x = 0; x < width; ++x)
                    out[x] = qFromLittleEndian<uint32_t>(line + 4 * x); // B, G, R, A
            }
            return image;
        }
    }
    return QImage::fromData(b, "BMP");
}

// ---- the file -------------------------------------------------------------------

void SaveCodecFile(const QString& FileName, const TCodecInfoList& Infos,
                   const TCodecPictureList& Pictures) {
    TMemoryStream s;
    // With no entries nothing goes into the buffer, so the file is saved empty even when pictures
    // are given.
    if (!Infos.empty()) {
        s.WriteBytes(kMagic);
        s.WriteInt32(int32_t(Infos.size()));
        s.WriteInt32(int32_t(Pictures.size()));
        s.WriteInt32(0); // the place of the pictures' offset
        for (const TCodecInfoStruc& e : Infos) {
            WriteText(s, e.Name);
            WriteText(s, e.FormatTag);
            WriteText(s, e.IANAName);
            WriteText(s, e.Comment);
            WriteText(s, e.WebAddress);
            s.WriteInt32(e.Id);
            s.WriteByte(e.Audio);
            s.WriteInt32(e.PictureIndex);
        }
        if (!Pictures.empty()) {
            // Once the length of the entries is known, the offset is patched into the placeholder
            // at byte 12, and writing resumes at the end.
            const qint64 offset = s.Position();
            s.SetPosition(12);
            s.WriteInt32(int32_t(offset));
            s.SetPosition(offset);
            for (const TCodecPicture& p : Pictures)
                WriteStrBytes(s, p.Bmp());
        }
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves the old file in
    // place.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(
            QStringLiteral("Не удалось создать файл «%1»: %2").arg(FileName, file.errorString()));
    if (file.write(s.Data()) != s.Data().size() || !file.commit())
        throw EWriteError(
            QStringLiteral("Не удалось записать файл «%1»: %2").arg(FileName, file.errorString()));
}

void ReadCodecInfo(TStream& s, const QString& FileName, TCodecInfoList& Infos,
                   TCodecPictureList& Pictures) {
    // An end flag left by an earlier read of the stream would otherwise fail the checks below.
    s.ClearEndReached();
    s.SetPosition(0);
    // The data is read into locals and assigned only at the end, so a damaged file throws and
    // leaves the caller's lists as they were.
    TCodecInfoList infos;
    TCodecPictureList pictures;
    QByteArray magic(4, '\0');
    if (s.Read(magic.data(), 4) != 4 || magic != kMagic) {
        ClearCodecInfo(Infos, Pictures);
        return;
    }
    const qint64 size = s.Size();
    if (size < kHeaderSize)
        Damaged(FileName, QStringLiteral("заголовок обрезан"));
    int32_t count, pictureCount, pictureOffset;
    s.ReadInt32(count);
    s.ReadInt32(pictureCount);
    s.ReadInt32(pictureOffset);
    // The count is bounded by the smallest entry before reserving: a 100-byte file holds at most
    // (100 - 16) / 29 = 2 entries. The product is 64-bit, so it cannot overflow.
    if (count < 0 || count * kMinEntrySize > size - kHeaderSize)
        Damaged(FileName, QStringLiteral("неверное число описаний"));

    infos.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        TCodecInfoStruc e;
        e.Name = ReadStr(s);
        e.FormatTag = ReadStr(s);
        e.IANAName = ReadStr(s);
        e.Comment = ReadStr(s);
        e.WebAddress = ReadStr(s);
        s.ReadInt32(e.Id);
        s.ReadByte(e.Audio);
        s.ReadInt32(e.PictureIndex);
        if (s.EndReached())
            Damaged(FileName, QStringLiteral("описание %1 обрезано").arg(i + 1));
        infos.push_back(std::move(e));
    }

    if (pictureCount != 0) {
        // Each picture needs at least its 4-byte length, which bounds the count before reserving.
        if (pictureCount < 0 || pictureOffset < 0 || pictureOffset > size ||
            pictureCount * qint64(4) > size - pictureOffset)
            Damaged(FileName, QStringLiteral("неверное число или место картинок"));
        s.SetPosition(pictureOffset);
        pictures.reserve(size_t(pictureCount));
        for (int32_t i = 0; i < pictureCount; ++i) {
            int32_t length;
            s.ReadInt32(length);
            if (s.EndReached() || length < 0 || length > s.Left())
                Damaged(FileName, QStringLiteral("картинка %1 обрезана").arg(i + 1));
            QByteArray bytes(length, Qt::Uninitialized);
            s.ReadBuffer(bytes.data(), length);
            pictures.push_back(TCodecPicture::FromStored(bytes));
        }
    }
    Infos = std::move(infos);
    Pictures = std::move(pictures);
}

bool LoadCodecFile(const QString& FileName, TCodecInfoList& Infos, TCodecPictureList& Pictures) {
    if (!QFileInfo(FileName).isFile())
        return false;
    TMyFileStream stream(FileName, TFileMode::OpenRead);
    ReadCodecInfo(stream, FileName, Infos, Pictures);
    return true;
}

void ClearCodecInfo(TCodecInfoList& Infos, TCodecPictureList& Pictures) {
    Infos.clear();
    Pictures.clear();
}

bool CanWriteCodecFile(const QString& FileName, const QString& BaseDir) {
    const QFileInfo info(FileName);
    if (!info.exists()) // a dangling link would create its target elsewhere
        return !info.isSymLink() && SameFolder(info.absolutePath(), BaseDir);
    // A link is judged by the file it leads to, which is what gets written.
    const QFileInfo target(info.canonicalFilePath());
    if (!target.isFile())
        return false;
    if (target.size() == 0) // a codec file saved without entries is left empty
        return SameFolder(target.absolutePath(), BaseDir);
    // A non-empty file must start with the magic wherever it lies, while an empty one is accepted
    // only inside the base folder.
    QFile file(target.filePath());
    return file.open(QIODevice::ReadOnly) && file.read(4) == kMagic;
}

bool SaveBaseCodecFile(const QString& FileName, const QString& BaseDir, const TCodecInfoList& Infos,
                       const TCodecPictureList& Pictures) {
    // Only an existing file is overwritten; a new one is never created here.
    if (!QFileInfo::exists(FileName) || !CanWriteCodecFile(FileName, BaseDir))
        return false;
    SaveCodecFile(FileName, Infos, Pictures);
    return true;
}
