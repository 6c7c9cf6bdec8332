#pragma once
// What the program asks of the desktop: the per-user store of program-wide
// values (where file dialogs remember their folders), special folders, the
// volume a path lies on, and pictures turned into JPEG bytes.
#include "base/Errors.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class QImage;
class QSettings;

// A per-user value that cannot be written.
class ERegistryException : public Exception {
    using Exception::Exception;
};

// The store of the current user's program-wide values: one INI file in the
// user's configuration folder. A key below "Software\" is a group path:
// "\Software\Vasko\Kinolent\Dirs" is the group "Vasko/Kinolent/Dirs".
std::unique_ptr<QSettings> OpenUserRegistry();
QString RegistryKeyToGroup(const QString& key);

// The folders of file dialogs, one value per dialog.
inline constexpr char DialogDirsKey[] = "\\Software\\Vasko\\Kinolent\\Dirs";
inline constexpr char kvdMVKBases[] = "kvdMVKBases";
inline constexpr char kvdAddVideoFiles[] = "kvdAddVideoFiles";
inline constexpr char kvdScanDisk[] = "kvdScanDisk";
inline constexpr char kvdSetupIni[] = "kvdSetupIni";
inline constexpr char kvdUsersIni[] = "kvdUsersIni";
inline constexpr char kvdPictures[] = "kvdPictures";
inline constexpr char kvdCodecInfo[] = "kvdCodecInfo";
inline constexpr char kvdCodecImport[] = "kvdCodecImport";
inline constexpr char kvdCodecPic[] = "kvdCodecPic";
inline constexpr char kvdExportFiles[] = "kvdExportFiles";
inline constexpr char kvdImportFiles[] = "kvdImportFiles";
inline constexpr char kvdTechSupport[] = "kvdTechSupport";

// Remembers Folder (with its trailing separator) as the value Name; raises
// ERegistryException when the store cannot be written.
void SaveDialogDir(const QString& name, const QString& folder);
// The folder remembered as Name; empty when none is, or when the value is not
// a text. Never raises.
QString LoadDialogDir(const QString& name);

// Shell special folders by their Windows numbers.
enum : int {
    CSIDL_DESKTOP = 0x00,
    CSIDL_PERSONAL = 0x05,
    CSIDL_MYMUSIC = 0x0D,
    CSIDL_MYVIDEO = 0x0E,
    CSIDL_DESKTOPDIRECTORY = 0x10,
    CSIDL_APPDATA = 0x1A,
    CSIDL_LOCAL_APPDATA = 0x1C,
    CSIDL_MYPICTURES = 0x27,
    CSIDL_PROFILE = 0x28,
};
// The folder of a special folder number, without a trailing separator; empty
// for a number the desktop has no folder for.
QString GetSpecialFolder(int id);

// What names one file however it is spelled (a relative path, "..", a link):
// the canonical path, or the absolute clean path of a file that is not there;
// empty for an empty name.
QString FileIdentity(const QString& fileName);

// True when Name is not an existing file and the folder part of Name (up to
// its last separator) is not an existing folder: such a name is a web address.
bool IsRemoteName(const QString& name);

// The volume a path lies on. Serial is the FAT or NTFS volume serial number
// (from the volume's UUID); 0 for other file systems. On failure all fields
// are empty or 0.
struct TVolumeInfo {
    QString Label;
    QString FileSystem;
    uint32_t Serial = 0;
};
TVolumeInfo GetVolumeLabelSerial(const QString& root);
// The serial number a volume UUID spells: "1A2B-3C4D" (FAT, exFAT) gives
// 0x1A2B3C4D, sixteen hex digits (NTFS) their low 32 bits; anything else 0.
uint32_t VolumeSerialFromUuid(const QString& uuid);
// The serial of a block device, from the UUID link to it in uuidDir.
uint32_t VolumeSerialOfDevice(const QString& device,
                              const QString& uuidDir = QStringLiteral("/dev/disk/by-uuid"));

// A picture as a colour JPEG of quality 100 with progressive encoding, made
// in memory; transparent parts become white. Raises EConvertError for a null
// image or when no JPEG can be written.
QByteArray ImageToJPEG(const QImage& image);
// The stored bytes of a description picture as JPEG: JPEG bytes are kept as
// they are, any other picture format Qt reads is converted. Raises
// EConvertError when the bytes are no picture.
QByteArray PictureToJPEG(const QByteArray& picture);
