#pragma once
// Shared pieces of the settings block tests: a host that records what the
// settings reader and writer ask of the windows, and the stored form of a
// base's settings for comparing two bases.
#include "basefile_kit.h"

#include "base/Config.h"
#include "base/ConfigClass.h"
#include "base/Stream.h"

#include <QTemporaryDir>
#include <array>

class TSettingsHost : public TRecordingHost {
public:
    // What the windows report when the block is written.
    std::array<TWindowPlace, 7> Places{};
    std::array<bool, 7> Built{true, true, true, true, true, true, true};
    QString Layout;
    int PageTag = 0; // -1: no settings dialog
    int MainHeight = -1;
    // Makes the filter box or the docking raise, as a broken filter or a
    // window system error would.
    bool FilterRaises = false;
    bool DockRaises = false;

    // What the reader did, in order.
    QStringList Log;
    std::array<std::optional<TWindowPlace>, 7> Placed{};
    std::array<std::optional<bool>, 7> MenuChecked{};
    THotKeys Applied{};
    QStringList BoxPicker;
    std::optional<int> SetupPage;
    QString ActivatedLayout;
    QString Panel2; // status panels 2 and 3
    QString Panel3;

    std::optional<TWindowPlace> GetWindowPlacement(TSettingsWindow w, TFilmClass*) override {
        if (!Built[w])
            return std::nullopt;
        return Places[w];
    }
    void SetStatusText(int panel, const QString& text) override {
        TRecordingHost::SetStatusText(panel, text);
        if (panel == 2)
            Panel2 = text;
        if (panel == 3)
            Panel3 = text;
    }
    void SetWindowPlacement(TSettingsWindow w, TFilmClass*, const TWindowPlace& p) override {
        Placed[w] = p;
        Log << QStringLiteral("place %1").arg(w);
    }
    void ShowSettingsWindow(TSettingsWindow w, TFilmClass*) override {
        Log << QStringLiteral("show %1").arg(w);
    }
    void DockSettingsWindow(TSettingsWindow w, TFilmClass*) override {
        if (DockRaises)
            throw Exception(QStringLiteral("dock"));
        Log << QStringLiteral("dock %1").arg(w);
    }
    void SetWindowMenuChecked(TSettingsWindow w, bool checked) override {
        MenuChecked[w] = checked;
    }
    int MainWindowHeight() override { return MainHeight; }
    QString KeyboardLayoutName() override { return Layout; }
    void ActivateKeyboardLayout(const QString& name) override { ActivatedLayout = name; }
    int SetupPageTag() override { return PageTag; }
    void SetSetupPage(int tag) override { SetupPage = tag; }
    void ApplyShortcuts(const THotKeys& keys) override {
        Applied = keys;
        Log << QStringLiteral("shortcuts");
    }
    void FillBoxPicker(const QStringList& boxes) override { BoxPicker = boxes; }
    void BeginTreeUpdate(TFilmClass&) override { Log << QStringLiteral("begin"); }
    void EndTreeUpdate(TFilmClass&) override { Log << QStringLiteral("end"); }
    void ApplyFilterBox(TFilmClass&) override {
        if (FilterRaises) {
            FilterRaises = false; // the defaults' filter (all films) converts
            throw EConvertError(QStringLiteral("'x' is not a valid date"));
        }
        Log << QStringLiteral("filter");
    }
    void ApplyTreeColumns(TFilmClass&, bool defaults) override {
        Log << (defaults ? QStringLiteral("columns defaults") : QStringLiteral("columns"));
    }
    void ApplyTreePosition(TFilmClass&) override { Log << QStringLiteral("position"); }
    void WriteDockLayout(TStream& stream) override { stream.WriteBytes("DOCKLAYOUT"); }
    void ResetDockBounds() override { Log << QStringLiteral("reset dock"); }
};

// The prompts of the tests also record plain system message boxes.
class TSettingsPrompts : public TScriptedPrompts {
public:
    QStringList SystemMessages;
    void SystemMessageBox(const QString& text, const QString& caption) override {
        SystemMessages << caption + QStringLiteral(": ") + text;
    }
};

// The base's settings in their stored form (without the windows), to compare
// two bases key by key.
inline QByteArray StoredForm(TFilmClass& base) {
    TConfig config;
    StoreBaseSettings(base, config);
    TMemoryStream stream;
    config.SaveToStream(stream, 0);
    return stream.Data();
}

inline const QString WrongSettingsText = QStringLiteral(
    "В этой базе записаны неверные настройки программы. Будут использованы настройки по "
    "умолчанию.");
