/*
 * Wraps desktop services through Qt. It keeps an INI store in the user's configuration folder for
 * dialog folders and maps Windows special-folder numbers to standard paths. It also tests file
 * identity and remote names, reads a volume's label, file system and serial from QStorageInfo and
 * the UUID links of block devices, and encodes pictures as JPEG.
 */
#include "base/PlatformUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>

std::unique_ptr<QSettings> OpenUserRegistry() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Kinolent"), QStringLiteral("Kinolent"));
}

QString RegistryKeyToGroup(const QString& key) {
    QString path = key;
    // For example, "\Software\A\B\" becomes "/Software/A/B/", then "Software/A/B/", and finally
    // "A/B"; the "Software/" prefix matches in any case.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    static const QString software = QStringLiteral("Software/");
    if (path.startsWith(software, Qt::CaseInsensitive))
        path.remove(0, software.size());
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

void SaveDialogDir(const QString& name, const QString& folder) {
    const auto reg = OpenUserRegistry();
    reg->beginGroup(RegistryKeyToGroup(QString::fromLatin1(DialogDirsKey)));
    reg->setValue(name, folder);
    reg->endGroup();
    // sync writes the file now, so a failed write shows in status() before the caller goes on.
    reg->sync();
    if (reg->status() != QSettings::NoError)
        throw ERegistryException(
            QStringLiteral("Не удалось записать папку \"%1\" в файл настроек %2")
                .arg(name, QDir::toNativeSeparators(reg->fileName())));
}

QString LoadDialogDir(const QString& name) {
    const auto reg = OpenUserRegistry();
    if (reg->status() != QSettings::NoError)
        return {};
    // The value is read without beginGroup, with the group path and Name joined into one key.
    const QVariant value = reg->value(RegistryKeyToGroup(QString::fromLatin1(DialogDirsKey)) +
                                      QLatin1Char('/') + name);
    // A value edited by hand into a list or a number is not a folder.
    if (value.typeId() != QMetaType::QString)
        return {};
    return value.toString();
}

QString GetSpecialFolder(int id) {
    QStandardPaths::StandardLocation location;
    switch (id) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        location = QStandardPaths::DesktopLocation;
        break;
    case CSIDL_PERSONAL:
        location = QStandardPaths::DocumentsLocation;
        break;
    case CSIDL_MYMUSIC:
        location = QStandardPaths::MusicLocation;
        break;
    case CSIDL_MYVIDEO:
        location = QStandardPaths::MoviesLocation;
        break;
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
        // Both application-data numbers map to the same generic data folder.
        location = QStandardPaths::GenericDataLocation;
        break;
    case CSIDL_MYPICTURES:
        location = QStandardPaths::PicturesLocation;
        break;
    case CSIDL_PROFILE:
        location = QStandardPaths::HomeLocation;
        break;
    default:
        return {};
    }
    QString path = QStandardPaths::writableLocation(location);
    // Trailing separators are removed, but a lone "/" stays as the root.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString FileIdentity(const QString& fileName) {
    if (fileName.isEmpty())
        return {};
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so the cleaned absolute path is
    // used instead.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool IsRemoteName(const QString& name) {
    if (QFileInfo(name).isFile())
        return false;
    const qsizetype cut =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut < 0)
        return true;
    return !QFileInfo(name.left(cut + 1)).isDir();
}

namespace {
bool IsHex(QStringView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
    });
}
} // namespace

uint32_t VolumeSerialFromUuid(const QString& uuid) {
    const QStringView id(uuid);
    if (id.size() == 9 && id[4] == QLatin1Char('-') && IsHex(id.left(4)) && IsHex(id.mid(5)))
        return (id.left(4).toUInt(nullptr, 16) << 16) | id.mid(5).toUInt(nullptr, 16);
    // NTFS: the 64-bit serial, of which Windows shows the low half.
    if (id.size() == 16 && IsHex(id))
        return id.mid(8).toUInt(nullptr, 16);
    return 0;
}

uint32_t VolumeSerialOfDevice(const QString& device, const QString& uuidDir) {
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return 0;
    const QDir dir(uuidDir);
    // Each entry of uuidDir is a link named by a UUID. The entry that resolves to the same
    // canonical path as the device names the volume.
    for (const QFileInfo& link :
         dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (link.canonicalFilePath() == target)
            return VolumeSerialFromUuid(link.fileName());
    }
    return 0;
}

TVolumeInfo GetVolumeLabelSerial(const QString& root) {
    TVolumeInfo info;
    if (root.isEmpty())
        return info;
    const QStorageInfo storage(root);
    // A path whose volume is invalid or not ready gives the empty TVolumeInfo.
    if (!storage.isValid() || !storage.isReady())
        return info;
    info.Label = storage.name();
    info.FileSystem = QString::fromUtf8(storage.fileSystemType());
    // The device path comes as local 8-bit bytes. A device with no link in the UUID folder keeps a
    // serial of 0.
    info.Serial = VolumeSerialOfDevice(QString::fromLocal8Bit(storage.device()));
    return info;
}

QByteArray ImageToJPEG(const QImage& image) {
    if (image.isNull())
        throw EConvertError(QStringLiteral("Пустой рисунок нельзя сохранить в JPEG"));
    // Always a 24-bit colour picture; JPEG has no transparency, so whatever
    // shows through is the page's white.
    QImage rgb(image.size(), QImage::Format_RGB32);
    rgb.fill(Qt::white);
    {
        QPainter painter(&rgb);
        // The painter closes at the end of this block, before the writer reads the image.
        painter.drawImage(0, 0, image);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    writer.setProgressiveScanWrite(true);
    writer.setOptimizedWrite(true);
    if (!writer.write(rgb))
        throw EConvertError(
            QStringLiteral("Не удалось сохранить рисунок в JPEG: %1").arg(writer.errorString()));
    return bytes;
}

QByteArray PictureToJPEG(const QByteArray& picture) {
    // Start of image followed by the next marker.
    if (picture.startsWith(QByteArray("\xFF\xD8\xFF", 3)))
        return picture;
    const QImage image = QImage::fromData(picture);
    if (image.isNull())
        throw EConvertError(QStringLiteral("Рисунок описания повреждён или его формат неизвестен"));
    return ImageToJPEG(image);
}
