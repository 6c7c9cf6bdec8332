#pragma once
// One info plug-in library (export, planning) loaded with QLibrary, its
// information record copied into host memory, and where plug-ins live.
#include "ext/kinolent_plugin.h"

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

// The host's copy of a plug-in's kv_plugin_info.
struct TPluginInfo {
    uint8_t VersionMajor = 0;
    uint8_t VersionMinor = 0;
    uint8_t VersionLetter = 0;
    uint32_t UniqueNumber = 0;
    uint8_t PluginClass = 0;
    QString Date;
    QString Name;
    QString Author;
    QString Comment;
    uint32_t MinProgramVersion = 0;
};

// The longest text taken from a plug-in; a longer one is cut.
inline constexpr qsizetype PluginTextLimit = 64 * 1024;
// A zero-terminated Windows-1251 text from a plug-in, read up to the limit.
// Cut is set when the text was longer (it is left alone otherwise).
QString PluginText(const char* text, bool* cut);
// The same for a path or a file mask, whose bytes are in the file system's
// encoding.
QString PluginPath(const char* text, bool* cut);

// A plug-in library loaded with QLibrary. Qt unloads a library on the
// unload() of any of its QLibrary objects, even while another one still
// uses it (the manager and a dialog may hold the same plug-in): the loads
// are counted here per path, and only the last holder unloads.
class TPluginLibrary {
public:
    explicit TPluginLibrary(const QString& path);
    ~TPluginLibrary();
    TPluginLibrary(const TPluginLibrary&) = delete;
    TPluginLibrary& operator=(const TPluginLibrary&) = delete;

    bool Load();
    QString ErrorString() const { return m_library.errorString(); }
    template <typename F> F Resolve(const char* name) {
        return m_loaded ? reinterpret_cast<F>(m_library.resolve(name)) : nullptr;
    }

private:
    QLibrary m_library;
    QString m_key;
    bool m_loaded = false;
};

// The message of a call into a plug-in that went wrong.
inline constexpr char PluginCallErrorText[] = "Ошибка вызова функций в плугине...";
inline constexpr char PluginCallErrorCaption[] = "ОШИБКА";

class TPluginFunctions {
public:
    // An empty path makes a holder without a library (a group node of the
    // plug-in manager); the name is then its information name.
    explicit TPluginFunctions(const QString& path, const QString& holderName = {});
    ~TPluginFunctions();
    TPluginFunctions(const TPluginFunctions&) = delete;
    TPluginFunctions& operator=(const TPluginFunctions&) = delete;

    // The library did not load, or a required export is missing.
    bool Error = false;
    // Why (shown with the file name): "не загружается: ...", "нет функции ...".
    QString Reason;
    // The library's path, set once every required export was found.
    QString FileName;
    TPluginInfo Info;
    // Get_Plugin_Info gave a text longer than PluginTextLimit (it was cut).
    bool CallError = false;

    kv_get_plugin_info_fn Get_Plugin_Info = nullptr;
    kv_get_setup_proc_fn Get_Setup_Proc = nullptr;
    kv_direct_send_open_fn Direct_Send_Open = nullptr;
    kv_direct_send_data_fn Direct_Send_Data = nullptr;
    kv_direct_send_close_fn Direct_Send_Close = nullptr;
    kv_direct_set_base_info_fn Direct_Set_Base_Info = nullptr;
    kv_add_quality_string_fn Add_Quality_String = nullptr;
    kv_temp_storage_save_data_fn Temp_Storage_Save_Data = nullptr;

    const QString& Path() const { return m_path; }
    // The name a list shows: the information name, or for a library that
    // is unusable its file name and the reason.
    QString ListName() const;
    // Calls the plug-in's own setup when it offers one.
    void RunSetup() const;

private:
    void Load();

    std::unique_ptr<TPluginLibrary> m_library;
    QString m_path;
};

// Shared libraries are recognised by their ending, in any case.
bool IsPluginLibraryName(const QString& fileName);
// The folders of info plug-ins ("plugins1") and of import plug-ins
// ("plugins/import"): below the program folder and, when that is not
// writable, below the user's data folder. Paths end in "/".
QStringList InfoPluginFolders();
QStringList ImportPluginFolders();
// The plug-in libraries directly in these folders (no subfolders), each
// folder's by name.
QStringList PluginLibraries(const QStringList& folders);
