#include "ui/Unit1.h"

// The base file commands: open, create, save as, close, and the end of a
// base's life in the window.

#include "base/Config.h"
#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/FilmRelease.h"
#include "base/FilmTexts.h"
#include "base/FilmTree.h"
#include "base/GenresWork.h"
#include "base/OldBases.h"
#include "base/PlatformUtils.h"
#include "base/Settings305d.h"
#include "base/WindowPlace.h"
#include "base/gui/FilmView.h"
#include "base/gui/MyForm.h"
#include "base/gui/ShowCnv.h"
#include "ui/BaseCommands.h"
#include "ui/ColumnLights.h"
#include "ui/ExtWindowCommands.h"
#include "ui/FilmCommands.h"
#include "ui/HotKeys.h"
#include "ui/LanguageCommand.h"
#include "ui/Registry.h"
#include "ui/SidePanes.h"
#include "ui/StatusParts.h"
#include "ui/Unit3.h"
#include "ui/controls/DockHandler.h"
#include "ui/controls/DockPanel.h"
#include "ui/controls/MyPBar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

const QString BaseFilter = QStringLiteral("Base files|*.mvk|All files|*.*");
const QString SaveFilter = QStringLiteral("Base files|*.mvk");
const QString SaveAsTitle = QStringLiteral("Сохранить как...");

// A name typed without an extension gets ".mvk".
QString WithBaseExtension(const QString& fileName) {
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + QStringLiteral(".mvk") : fileName;
}

QString FolderOf(const QString& fileName) {
    return QFileInfo(fileName).absolutePath() + QLatin1Char('/');
}

// Remembering a folder is a convenience; a store that cannot be written
// must not stop the command.
void RememberBaseFolder(const QString& fileName) {
    try {
        SaveDialogDir(QString::fromLatin1(kvdMVKBases), FolderOf(fileName));
    } catch (const Exception&) {
    }
}

} // namespace

void TForm1::ShowBase(TFilmClass* base) {
    TMyForm* window = BaseWindow(base);
    if (!window)
        return;
    for (auto& [b, entry] : m_owned)
        if (entry.Window && b != base)
            entry.Window->FormDeactivate();
    window->ShowBase();
    // Among tabs its page is the one shown, so the tab area shows the base
    // the title and the panes name.
    DockHandler(this)->ShowPage(window);
    // The active base's tree has the focus, so the focus keeps it active.
    window->Tree()->setFocus();
}

TFilmClass* TForm1::OpenBase(const QString& fileName) {
    std::unique_ptr<TFilmClass> base = CreateBase(fileName, true, fileName);
    if (!base)
        return nullptr;
    ActiveBase = base.get();
    TFilmClass* raw = AddBase(std::move(base));
    ShowBase(raw);
    return raw;
}

TFilmClass* TForm1::OpenBaseOnce(const QString& fileName) {
    const QString identity = FileIdentity(fileName);
    for (TFilmClass* base : m_openBases)
        if (!base->FileName.isEmpty() && FileIdentity(base->FileName) == identity) {
            ShowBase(base);
            return base;
        }
    return OpenBase(fileName);
}

QString TForm1::ChooseBaseToOpen() {
    QString folder = LoadDialogDir(QString::fromLatin1(kvdMVKBases));
    if (folder.isEmpty())
        folder = ProgramDir;
    const QString fileName =
        m_prompts->ChooseOpenFile(QStringLiteral("Открыть базу"), folder, BaseFilter);
    if (!fileName.isEmpty())
        RememberBaseFolder(fileName);
    return fileName;
}

void TForm1::OpenBaseMenuClick() {
    const QString fileName = ChooseBaseToOpen();
    if (!fileName.isEmpty())
        OpenBase(fileName);
}

void TForm1::OpenBaseMenu1Click() {
    const QString fileName = ChooseBaseToOpen();
    if (fileName.isEmpty())
        return;
    std::unique_ptr<TFilmClass> base = CreateBase(fileName, false, fileName);
    if (!base)
        return;
    // The file keeps the settings it has: this base runs on the defaults
    // and writes them back only with a save.
    base->KeepFileSettings = true;
    ShowBase(AddBase(std::move(base)));
}

void TForm1::CreateBaseMenuItemClick() {
    std::unique_ptr<TFilmClass> base = CreateBase(QString(), false, QStringLiteral("Новая база"));
    if (!base)
        return;
    base->FullRewrite = 1;
    SetDefaultSettings(*base);
    ActiveBase = base.get();
    ValidateRemarkOrder(base->RemarkOrder);
    ShowBase(AddBase(std::move(base)));
}

bool TForm1::SaveBaseAs(TFilmClass* base, const QString& fileName, const QString& advice) {
    try {
        if (!base->SaveBase(fileName))
            return false;
    } catch (const Exception& e) {
        ResetProgress();
        SetStatusPanel1(QStringLiteral("Работа с базой"));
        ShowError(QStringLiteral("База не записана: ") + FileErrorText(e) + advice);
        return false;
    }
    // The file now holds this base's own settings.
    base->KeepFileSettings = false;
    return true;
}

void TForm1::SpeedButton2Click() {
    if (!ActiveBase)
        return;
    if (ActiveBase->FileName.isEmpty())
        SaveAsBaseMenuItemClick();
    else
        SaveBaseAs(ActiveBase, ActiveBase->FileName);
}

void TForm1::SaveAsBaseMenuItemClick() {
    TFilmClass* base = ActiveBase;
    if (!base)
        return;
    QString folder = LoadDialogDir(QString::fromLatin1(kvdMVKBases));
    if (folder.isEmpty())
        folder = base->BaseDir;
    QString fileName = m_prompts->ChooseSaveFile(SaveAsTitle, folder, SaveFilter);
    if (fileName.isEmpty())
        return;
    RememberBaseFolder(fileName);
    fileName = WithBaseExtension(fileName);

    m_pbar->setRange(0, 0);
    m_pbar->setGeometry(143, m_pbar->y(), 175, m_pbar->height());
    m_pbar->setValue(0);
    SetProgressVisible(true);
    m_pbar->repaint();
    // A save under another name writes the whole file itself; the base's own
    // file is only read.
    const bool saved = SaveBaseAs(base, fileName);
    SetProgressVisible(false);
    if (!saved)
        return;
    base->FileName = fileName;
    if (TMyForm* window = BaseWindow(base))
        window->setWindowTitle(fileName);
}

void TForm1::CloseBaseMenuClick() {
    TFilmClass* base = ActiveBase;
    if (!base)
        return;
    if (base->GetModified()) {
        if (m_prompts->MessageDlg(QStringLiteral("Изменения в базе не записаны! Вы действительно "
                                                 "хотите закрыть базу?"),
                                  TMsgDlgType::Information, mbYesNo) != TModalResult::Yes)
            return;
        // The settings are written by the base's own close, once.
    }
    const int index = IndexOfActiveBase();
    if (index >= 0)
        m_openBases.erase(m_openBases.begin() + index);
    if (!CloseBaseWindow(base)) {
        // Kept open (a save was cancelled): back at its place in the list.
        RemoveFromOpenBases(base);
        m_openBases.insert(m_openBases.begin() + std::clamp(index, 0, int(m_openBases.size())),
                           base);
        return;
    }
    if (!m_openBases.empty())
        ShowBase(m_openBases.front());
}

bool TForm1::BaseClosing(TFilmClass* base) {
    if (auto it = m_owned.find(base); it != m_owned.end()) {
        it->second.WindowClosing = true;
        it->second.BeforeClose.reset();
    }
    if (base->GetModified() && !SaveBeforeClose(base)) {
        // A cancelled save: the base stays open with its changes.
        if (auto it = m_owned.find(base); it != m_owned.end())
            it->second.WindowClosing = false;
        return false;
    }
    const auto listed = std::find(m_openBases.begin(), m_openBases.end(), base);
    if (auto it = m_owned.find(base); it != m_owned.end())
        it->second.BeforeClose = TOpenBase::TBeforeClose{
            listed == m_openBases.end() ? -1 : int(listed - m_openBases.begin()), ActiveBase};
    if (listed != m_openBases.end()) {
        RemoveFromOpenBases(base);
        DisableBaseCommands();
    }
    if (m_openBases.empty()) {
        ActiveBase = nullptr;
        // With no base left no base command may stay enabled, however the
        // close was reached, and no count of a closed base stays shown.
        DisableBaseCommands();
        BaseModifiedChanged(false);
        SetStatusPanel2(QString());
        RefreshLedsAndMarks();
    } else {
        ShowBase(m_openBases.back());
    }
    return true;
}

void TForm1::BaseStaysOpen(TFilmClass* base) {
    const auto it = m_owned.find(base);
    if (it == m_owned.end())
        return;
    it->second.WindowClosing = false;
    const auto before = std::exchange(it->second.BeforeClose, std::nullopt);
    if (!before)
        return; // refused before anything changed
    const auto isOpen = [this](TFilmClass* b) {
        return std::find(m_openBases.begin(), m_openBases.end(), b) != m_openBases.end();
    };
    // Back at its place; a base the caller took off the list itself (the
    // close command) is the caller's to put back.
    if (before->Index >= 0 && !isOpen(base))
        m_openBases.insert(
            m_openBases.begin() + std::clamp(before->Index, 0, int(m_openBases.size())), base);
    // The close showed another base, or none: the one active before is
    // shown again, with the commands, caption and panes its own.
    if (isOpen(before->Active))
        ShowBase(before->Active);
    else if (isOpen(base))
        ShowBase(base);
}

bool TForm1::SaveBeforeClose(TFilmClass* base) {
    // An unsaved base is never dropped without the user's No.
    if (m_prompts->MessageDlg(QStringLiteral("Изменения в базе ") + base->FileName +
                                  QStringLiteral(" не записаны! Записать базу?"),
                              TMsgDlgType::Information, mbYesNo) != TModalResult::Yes)
        return true;
    QString fileName = base->FileName;
    // A file that must not be written (it says why) takes another name.
    bool otherName = fileName.isEmpty() || !base->OwnFileWritable();
    for (;;) {
        if (otherName) {
            fileName = m_prompts->ChooseSaveFile(SaveAsTitle, QString(), SaveFilter);
            if (fileName.isEmpty())
                return false;
            fileName = WithBaseExtension(fileName);
        }
        if (SaveBaseAs(base, fileName, QStringLiteral("\nСохраните базу под другим именем.")))
            return true;
        // The save failed (it said why): another name is offered.
        otherName = true;
    }
}

bool TForm1::CloseBaseWindow(TFilmClass* base) {
    TMyForm* window = BaseWindow(base);
    if (!window)
        return false;
    // The window asks the close question, ends the base and has it freed.
    window->close();
    if (!m_owned.count(base))
        return true;
    // The base could not end (its settings could not be written): it stays
    // open and listed.
    m_owned[base].WindowClosing = false;
    if (std::find(m_openBases.begin(), m_openBases.end(), base) == m_openBases.end())
        m_openBases.push_back(base);
    ShowBase(base);
    return false;
}

void TForm1::RemoveFromOpenBases(TFilmClass* base) {
    m_openBases.erase(std::remove(m_openBases.begin(), m_openBases.end(), base), m_openBases.end());
}

void TForm1::EndBase(TFilmClass* base) {
    auto it = m_owned.find(base);
    if (it == m_owned.end())
        return;
    RemoveFromOpenBases(base);
    if (ActiveBase == base)
        ActiveBase = nullptr;
    TransferBaseEnding(base);
    // Nothing may show the films of a base that goes: every holder hears it
    // (also of a base whose films were not freed by its close).
    TFilmRelease::Instance().Announce(TFreedFilms(base));
    if (m_openBases.empty()) {
        RefreshLedsAndMarks();
        m_panes->RecycleBinChanged();
    }
    TOpenBase entry = std::move(it->second);
    m_owned.erase(it);
    if (entry.Window) {
        entry.Window->hide();
        entry.Window->deleteLater();
    }
    // The base object goes now; its window has let go of it.
}
