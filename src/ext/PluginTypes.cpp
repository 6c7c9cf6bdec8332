/*
 * Loads info plug-in libraries, reads texts out of plug-in memory with a length bound, and finds
 * the folders and files where plug-ins live. TPluginLibrary counts loads per canonical path in one
 * map shared by the whole process, and only the last holder to release a library unloads it.
 * TPluginFunctions owns one library, checks the interface version when the library reports one,
 * resolves the exports and copies the information record into host strings. PluginFolders and
 * PluginLibraries give the search folders and the candidate library files in them.
 */
#include "ext/PluginTypes.h"

#include "base/Win1251.h"
#include "ui/Unit1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstring>
#include <map>

namespace {

// The bytes of a zero-terminated text from a plug-in, up to the limit.
QByteArrayView PluginBytes(const char* text, bool* cut) {
    // A null text gives an empty view and an empty string, and cut is left alone.
    if (!text)
        return {};
    // The terminator is looked for only up to the limit: a text without one
    // must not send the scan through the rest of the plug-in's memory.
    const void* end = std::memchr(text, 0, size_t(PluginTextLimit) + 1);
    // The scan covers limit+1 bytes. A zero at index 65536 gives a length of exactly the limit,
    // which is not cut. No zero within 65537 bytes gives 65537, which is cut to 65536 and sets
    // cut.
    qsizetype length = end ? static_cast<const char*>(end) - text : PluginTextLimit + 1;
    if (length > PluginTextLimit) {
        length = PluginTextLimit;
        if (cut)
            *cut = true;
    }
    return QByteArrayView(text, length);
}

} // namespace

QString PluginText(const char* text, bool* cut) {
    const QByteArrayView bytes = PluginBytes(text, cut);
    return Win1251::Decode(bytes.data(), bytes.size());
}

QString PluginPath(const char* text, bool* cut) {
    return QFile::decodeName(PluginBytes(text, cut).toByteArray());
}

namespace {

// Loads per library, by its canonical path. A standard map: inserting into
// Qt's hash may not throw, so running out of memory there ends the program.
std::map<QString, int>& LoadCounts() {
    // A function-local static, created on first use.
    static std::map<QString, int> counts;
    return counts;
}

} // namespace

TPluginLibrary::TPluginLibrary(const QString& path) : m_library(path) {
    // When the canonical path comes back empty, the path as given is used as the key. Different
    // spellings of an existing file share one count.
    m_key = QFileInfo(path).canonicalFilePath();
    if (m_key.isEmpty())
        m_key = path;
}

// Only a holder that loaded gives its load back. The entry is removed and the library unloaded
// when the count reaches zero.
TPluginLibrary::~TPluginLibrary() {
    if (!m_loaded)
        return;
    const auto it = LoadCounts().find(m_key);
    if (it != LoadCounts().end() && --it->second == 0) {
        LoadCounts().erase(it);
        m_library.unload();
    }
}

bool TPluginLibrary::Load() {
    // A second Load on the same holder does not count again.
    if (m_loaded)
        return true;
    // The count's entry is made first: once the library is loaded nothing
    // may fail before the load is counted, or no holder would unload it.
    auto [it, inserted] = LoadCounts().try_emplace(m_key, 0);
    m_loaded = m_library.load();
    if (m_loaded)
        ++it->second;
    else if (inserted)
        LoadCounts().erase(it);
    return m_loaded;
}

// An empty path gives a holder with no library and no error. Info.Name is then the holder name.
TPluginFunctions::TPluginFunctions(const QString& path, const QString& holderName) : m_path(path) {
    if (path.isEmpty()) {
        Info.Name = holderName;
        return;
    }
    m_library = std::make_unique<TPluginLibrary>(path);
    // Resetting the library after a failed load gives back no count, because the library was never
    // counted as loaded.
    if (!m_library->Load()) {
        Error = true;
        Reason = QStringLiteral("не загружается: ") + m_library->ErrorString();
        m_library.reset();
        return;
    }
    Load();
}

TPluginFunctions::~TPluginFunctions() = default;

void TPluginFunctions::Load() {
    TPluginLibrary& lib = *m_library;
    // A library without the version export is taken as matching. One that reports a version must
    // report KV_PLUGIN_ABI_VERSION.
    if (auto abi = lib.Resolve<kv_plugin_abi_fn>("Kinolent_Plugin_ABI")) {
        const uint32_t version = abi();
        if (version != KV_PLUGIN_ABI_VERSION) {
            Error = true;
            Reason = QStringLiteral("не загружается: другая версия интерфейса (%1)").arg(version);
            return;
        }
    }
    // Every export is resolved before the check. Get_Setup_Proc, Add_Quality_String and
    // Temp_Storage_Save_Data may be absent.
    Get_Plugin_Info = lib.Resolve<kv_get_plugin_info_fn>("Get_Plugin_Info");
    Get_Setup_Proc = lib.Resolve<kv_get_setup_proc_fn>("Get_Setup_Proc");
    Direct_Send_Open = lib.Resolve<kv_direct_send_open_fn>("Direct_Send_Open");
    Direct_Send_Data = lib.Resolve<kv_direct_send_data_fn>("Direct_Send_Data");
    Direct_Send_Close = lib.Resolve<kv_direct_send_close_fn>("Direct_Send_Close");
    Direct_Set_Base_Info = lib.Resolve<kv_direct_set_base_info_fn>("Direct_Set_Base_Info");
    Add_Quality_String = lib.Resolve<kv_add_quality_string_fn>("Add_Quality_String");
    Temp_Storage_Save_Data = lib.Resolve<kv_temp_storage_save_data_fn>("Temp_Storage_Save_Data");
    const std::pair<const void*, const char*> required[] = {
        {reinterpret_cast<const void*>(Get_Plugin_Info), "Get_Plugin_Info"},
        {reinterpret_cast<const void*>(Direct_Send_Open), "Direct_Send_Open"},
        {reinterpret_cast<const void*>(Direct_Send_Data), "Direct_Send_Data"},
        {reinterpret_cast<const void*>(Direct_Send_Close), "Direct_Send_Close"},
        {reinterpret_cast<const void*>(Direct_Set_Base_Info), "Direct_Set_Base_Info"},
    };
    // Only the first missing export is named. FileName then stays empty and Get_Plugin_Info is
    // never called.
    for (const auto& [function, name] : required) {
        if (!function) {
            Error = true;
            Reason = QStringLiteral("нет функции ") + QLatin1String(name);
            return;
        }
    }
    FileName = m_path;
    // The record is zeroed so that fields a plug-in leaves alone read as
    // nothing rather than as stack garbage.
    kv_plugin_info info;
    std::memset(&info, 0, sizeof info);
    Get_Plugin_Info(&info);
    Info.VersionMajor = info.version_major;
    Info.VersionMinor = info.version_minor;
    Info.VersionLetter = info.version_letter;
    Info.UniqueNumber = info.unique_number;
    Info.PluginClass = info.plugin_class;
    Info.MinProgramVersion = info.min_program_version;
    // CallError gathers over all four texts, so one cut text is enough to set it.
    Info.Date = PluginText(info.date, &CallError);
    Info.Name = PluginText(info.name, &CallError);
    Info.Author = PluginText(info.author, &CallError);
    Info.Comment = PluginText(info.comment, &CallError);
}

QString TPluginFunctions::ListName() const {
    if (!Error)
        return Info.Name;
    // For example, "x.so (нет функции Direct_Send_Data)".
    return QFileInfo(m_path).fileName() + QStringLiteral(" (") + Reason + QLatin1Char(')');
}

void TPluginFunctions::RunSetup() const {
    if (!Get_Setup_Proc)
        return;
    // A setup lookup that returns null runs nothing.
    if (kv_setup_proc setup = Get_Setup_Proc())
        setup();
}

bool IsPluginLibraryName(const QString& fileName) {
    // "A.SO" counts as a library too.
    return fileName.endsWith(QStringLiteral(".so"), Qt::CaseInsensitive);
}

namespace {

// The program folder always comes first. The user's data folder is added only when the program
// folder is not writable and Qt gives a location.
QStringList PluginFolders(const QString& below) {
    QStringList folders{ProgramDir + below};
    if (!QFileInfo(ProgramDir).isWritable()) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!data.isEmpty())
            folders << data + QLatin1Char('/') + below;
    }
    return folders;
}

} // namespace

QStringList InfoPluginFolders() {
    return PluginFolders(QStringLiteral("plugins1/"));
}

QStringList ImportPluginFolders() {
    return PluginFolders(QStringLiteral("plugins/import/"));
}

// Only readable files are listed, sorted case-insensitively within each folder, with the folders
// in the order given. A library with the same name in both folders is listed twice.
QStringList PluginLibraries(const QStringList& folders) {
    QStringList paths;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QStringList names =
            dir.entryList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : names) {
            if (IsPluginLibraryName(name))
                paths << dir.filePath(name);
        }
    }
    return paths;
}
