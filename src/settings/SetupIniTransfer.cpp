// The settings dialog's INI buttons and its mask builder button. The
// transfer itself is the core's (CFGWorks); here the dialog asks for the
// file, reports what went wrong and shows what was read.
#include "settings/Unit17.h"

#include "base/CFGWorks.h"
#include "base/FilmClass.h"
#include "base/PlatformUtils.h"
#include "base/gui/WidgetPrompts.h"
#include "settings/FindOptions.h"
#include "ui/Prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <memory>
#include <new>

namespace {

const QString IniFolderKey = QString::fromLatin1(kvdSetupIni);

QString StartFolder(const TFilmClass& base) {
    const QString folder = LoadDialogDir(IniFolderKey);
    return folder.isEmpty() ? base.BaseDir : folder;
}

void RememberFolder(const QString& fileName) {
    try {
        SaveDialogDir(IniFolderKey, QFileInfo(fileName).absolutePath() + QLatin1Char('/'));
    } catch (const Exception&) {
        // Remembering a folder is a convenience only.
    }
}

// What the user reads when the transfer fails.
QString TransferErrorText(const Exception& error, const QString& fileName, bool writing) {
    const auto* file = dynamic_cast<const EStreamError*>(&error);
    if (!file || !writing)
        return FileErrorText(error);
    QString reason = FileReason(file->SystemError());
    if (reason.isEmpty())
        reason = file->SystemError() != 0 ? qt_error_string(file->SystemError()) : error.Message();
    return QStringLiteral("Не удалось записать файл %1: %2")
        .arg(QDir::toNativeSeparators(fileName), reason);
}

} // namespace

void TSetupForm::SaveAllButtonClick() {
    if (!m_base)
        return;
    TQtPrompts own(this);
    TWindowPrompts& prompts = FilePrompts ? *FilePrompts : own;
    QString fileName = prompts.ChooseSaveFile(QString(), StartFolder(*m_base),
                                              QStringLiteral("Ini files|*.INI|All files|*.*"));
    if (fileName.isEmpty())
        return;
    RememberFolder(fileName);
    fileName = WithIniExtension(fileName);
    try {
        SaveAllSettings(fileName, *m_base);
    } catch (const Exception& e) {
        m_base->Prompts().MessageDlg(TransferErrorText(e, fileName, true), TMsgDlgType::Error,
                                     mbOK);
    }
}

void TSetupForm::LoadAllButtonClick() {
    if (!m_base)
        return;
    TFilmClass& base = *m_base;
    TQtPrompts own(this);
    TWindowPrompts& prompts = FilePrompts ? *FilePrompts : own;
    QString fileName = prompts.ChooseOpenFile(QString(), StartFolder(base),
                                              QStringLiteral("Ini files|*.ini|All files|*.*"));
    if (fileName.isEmpty())
        return;
    fileName = WithIniExtension(fileName);
    RememberFolder(fileName);
    TBaseSettings loaded = base;
    try {
        LoadAllSettings(fileName, loaded);
    } catch (const Exception& e) {
        base.Prompts().MessageDlg(TransferErrorText(e, fileName, false), TMsgDlgType::Error, mbOK);
        return;
    } catch (const std::bad_alloc&) {
        // Nothing was taken over: the base keeps its settings.
        base.Prompts().MessageDlg(QStringLiteral("Недостаточно памяти для чтения настроек из "
                                                 "файла ") +
                                      QDir::toNativeSeparators(fileName),
                                  TMsgDlgType::Error, mbOK);
        return;
    }
    // As after OK: the windows follow at once, then the pages show it all.
    const bool filterChanged = CommitIniSettings(base, loaded);
    base.KeepFileSettings = false;
    THost& host = base.Host();
    host.ApplyShortcuts(base.HotKeys);
    host.FillBoxPicker(base.Boxes);
    host.ApplyTreeColumns(base, false);
    ApplyToWindows(filterChanged);
    // The detail rows of the side panes follow the focused film.
    if (base.Tree->FocusedFilm())
        base.UpdateSelectionStatus();
    const QScopedValueRollback reloading(m_reloading, true);
    FormActivate();
}

void TSetupForm::MaskFindButtonClick() {
    m_searchGrid->CommitEdit();
    const int row = m_searchGrid->currentRow();
    if (row < 0)
        return;
    QTableWidgetItem* item = m_searchGrid->item(row, 1);
    QString expression = item ? item->text() : QString();
    if (!TFindOptionsForm::Run(this, m_base, expression, m_base ? &m_base->Prompts() : nullptr))
        return;
    if (!item) {
        item = new QTableWidgetItem;
        m_searchGrid->setItem(row, 1, item);
    }
    item->setText(expression);
}
