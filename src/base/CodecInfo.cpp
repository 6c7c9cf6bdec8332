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

void WriteText(TStream& s, const QString& text) {
    WriteStrBytes(s, Win1251::Encode(text).left(kMaxStoredString));
}

bool SameFolder(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

// ---- pictures -----------------------------------------------------------------

TCodecPicture TCodecPicture::FromStored(const QByteArray& fileImage) {
    TCodecPicture p;
    p.m_bmp = fileImage;
    return p;
}

TCodecPicture TCodecPicture::FromBmp(const QByteArray& fileImage) {
    TCodecPicture p = FromStored(fileImage);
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
        const int32_t width = int32_t(U32(b, 18));
        const int32_t height = int32_t(U32(b, 22));
        const qint64 bits = U32(b, 10);
        const qint64 rows = height < 0 ? -qint64(height) : height;
        if (width > 0 && width <= 0x8000 && rows > 0 && rows <= 0x8000 &&
            bits + qint64(width) * 4 * rows <= b.size()) {
            QImage image(width, int(rows), QImage::Format_ARGB32);
            for (int y = 0; y < rows; ++y) {
                const int src = height < 0 ? y : int(rows) - 1 - y;
                const char* line = b.constData() + bits + qint64(src) * width * 4;
                auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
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
            const qint64 offset = s.Position();
            s.SetPosition(12);
            s.WriteInt32(int32_t(offset));
            s.SetPosition(offset);
            for (const TCodecPicture& p : Pictures)
                WriteStrBytes(s, p.Bmp());
        }
    }
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(
            QStringLiteral("Не удалось создать файл «%1»: %2").arg(FileName, file.errorString()));
    if (file.write(s.Data()) != s.Data().size() || !file.commit())
        throw EWriteError(
            QStringLiteral("Не удалось записать файл «%1»: %2").arg(FileName, file.errorString()));
}

bool LoadCodecFile(const QString& FileName, TCodecInfoList& Infos, TCodecPictureList& Pictures) {
    if (!QFileInfo(FileName).isFile())
        return false;
    TMyFileStream s(FileName, TFileMode::OpenRead);
    TCodecInfoList infos;
    TCodecPictureList pictures;
    QByteArray magic(4, '\0');
    if (s.Read(magic.data(), 4) != 4 || magic != kMagic) {
        ClearCodecInfo(Infos, Pictures);
        return true;
    }
    const qint64 size = s.Size();
    if (size < kHeaderSize)
        Damaged(FileName, QStringLiteral("заголовок обрезан"));
    int32_t count, pictureCount, pictureOffset;
    s.ReadInt32(count);
    s.ReadInt32(pictureCount);
    s.ReadInt32(pictureOffset);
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
    QFile file(target.filePath());
    return file.open(QIODevice::ReadOnly) && file.read(4) == kMagic;
}

bool SaveBaseCodecFile(const QString& FileName, const QString& BaseDir, const TCodecInfoList& Infos,
                       const TCodecPictureList& Pictures) {
    if (!QFileInfo::exists(FileName) || !CanWriteCodecFile(FileName, BaseDir))
        return false;
    SaveCodecFile(FileName, Infos, Pictures);
    return true;
}
