#pragma once
// The settings block of a base, after its film records: a TConfig stream
// followed by the layout of the main window's docking area.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TConfig;
class TFilmClass;
class TStream;

// Writes the block at the stream's position: the store, then the dock layout
// (written by the host). The stream is left at the end of what was written.
void WriteBaseSettings(TFilmClass& Base, TStream& Stream);
// Reads the block at the stream's position into the base and applies it to
// the windows through the host. A block that cannot be used (damaged, a key of
// the wrong type, a list that does not fit, a "Selected" piece that is not a
// number) changes nothing it has not already applied and leaves the stream's
// EndReached flag set; the caller then gives the base its defaults with the
// message about wrong settings.
void ReadBaseSettings(TFilmClass& Base, TStream& Stream);

// Fills the film tree of a base being opened through its filter box. A saved
// item whose mask value does not convert costs no setting: its message is
// shown and the first item applies.
void ApplyOpenedFilter(TFilmClass& Base);

// The settings of a base whose file carries no usable block (a new base, a
// base opened without its settings, an unreadable block). Sets the fields of
// the base, its window and film tree; writes nothing.
void SetDefaultSettings(TFilmClass& Base);

// The store of the block, without the windows: building it from a base and
// taking a read store into a base. Exposed for the settings dialog and tests.
void StoreBaseSettings(TFilmClass& Base, TConfig& Config);
// Raises EInvalidSettings, EConvertError or a stream error when the store
// cannot be used; the base is then left unchanged.
void LoadBaseSettings(TFilmClass& Base, const TConfig& Config);

// The new mark lapses on films modified NewDays days or more before now;
// the base is then marked modified.
void ExpireNewMarks(TFilmClass& Base);

// The reader of the binary block of 3.05d bases, installed by that unit.
// Unset, such a block counts as unreadable.
using TSettings305dReader = std::function<void(TStream&, TFilmClass&)>;
void SetSettings305dReader(TSettings305dReader reader);
bool HasSettings305dReader();

// The folder part of a stored codec file name: one without a folder is looked
// up beside the base file.
QString CodecFilePath(const QString& stored, const QString& baseDir);
// The codec file a stored name stands for. Names written on another system
// ("D:\Films\codec.lmp") or naming a folder that is gone are looked for
// by their file-name part in the base's folder. Found tells whether a file
// exists; without one the result is the name itself, with "/" for "\".
QString FindCodecFile(const QString& name, const QString& baseDir, bool& found);
// The file-name part of a stored name, without a folder or a drive letter.
QString CodecFileNamePart(const QString& name);

// The "Selected" key: film ids joined by "," without spaces, and back.
// ParseSelected raises EConvertError on a piece that is not a decimal number.
QString JoinSelected(const std::vector<int32_t>& ids);
std::vector<int32_t> ParseSelected(const QString& text);
