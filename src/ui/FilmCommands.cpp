// The film commands of the main window: copy, delete, restore, the purge of
// the recycle bin, the show-deleted switch, the two searches, the file
// association and the desktop shortcut. The work is the core's (FilmActions,
// DesktopFiles); here the main window asks and reports.
#include "ui/FilmCommands.h"

#include "base/Errors.h"
#include "base/FilmActions.h"
#include "base/FilmClass.h"
#include "base/gui/MyForm.h"
#include "settings/FindOptions.h"
#include "settings/FindText.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QLineEdit>

namespace {

// Refills the base window's filter box from the base's items.
void RefillFilterBox(TFilmClass& base) {
    // If the base has no window, nothing is refilled.
    if (TMyForm* window = TMyForm::FormOf(&base))
        window->FillFilterCombo();
}

QImage ProgramIcon() {
    return QIcon(QStringLiteral(":/ui/MAINICON")).pixmap(48, 48).toImage();
}

} // namespace

// The defaults run the prompt modally, and run the mask builder on the active base with the main
// window's prompts. Both are public members so that they can be replaced. Runner points at the
// owned m_processes.
TFilmCommands::TFilmCommands(TForm1& form)
    : ExecFindText([](TFindTextForm& prompt) { return prompt.exec() == QDialog::Accepted; }),
      RunMaskBuilder([&form](QString& expression) {
          return TFindOptionsForm::Run(&form, ActiveBase, expression, &form.Prompts());
      }),
      Runner(&m_processes), ProgramPath(QCoreApplication::applicationFilePath()), m_form(form) {}

TFilmCommands::~TFilmCommands() = default;

TFindTextForm& TFilmCommands::FindTextForm() {
    // The QPointer becomes null if the prompt is destroyed, so it is made again on the next use.
    // Otherwise the same prompt is kept with its text.
    if (!m_findText)
        m_findText = new TFindTextForm(&m_form, &m_form.Prompts());
    return *m_findText;
}

// -------------------------------------------------------------- the films

void TForm1::CopyFilmButtonClick() {
    if (ActiveBase)
        CopyFirstSelectedFilm(*ActiveBase);
}

void TForm1::DeleteFilmButtonClick() {
    if (ActiveBase)
        ActiveBase->DeleteSelected();
}

void TForm1::ShowDeletedMenuItemClick() {
    QAction* item = Command(QStringLiteral("ShowDeletedMenuItem"));
    if (!ActiveBase) {
        item->setChecked(false);
        return;
    }
    // On failure the tick is set back to the base's real ShowDeleted state, and the filter box is
    // refilled to match the base.
    try {
        SetShowDeleted(*ActiveBase, item->isChecked());
    } catch (const Exception& e) {
        Prompts().MessageDlg(e.Message(), TMsgDlgType::Error, mbOK);
        item->setChecked(ActiveBase && ActiveBase->ShowDeleted != 0);
        if (ActiveBase)
            RefillFilterBox(*ActiveBase);
    }
}

void TForm1::RestoreFilmMenuClick() {
    if (ActiveBase)
        RestoreFirstSelectedFilm(*ActiveBase);
}

void TForm1::ReindexBaseMenuClick() {
    if (!ActiveBase)
        return;
    // The status bar shows the reindexing while the call runs, then goes back to the working text.
    SetStatusPanel1(QStringLiteral("Переиндексация базы"));
    ReindexBase();
    SetStatusPanel1(QStringLiteral("Работа с базой"));
}

void TForm1::ReindexBase() {
    // The :: calls the free ReindexBase on the base, not this member; without it the call would
    // recurse.
    if (ActiveBase)
        ::ReindexBase(*ActiveBase);
}

// ----------------------------------------------------------- the searches

namespace {

// The search entry replaced and applied; after a failed pass the filter box
// shows the item whose films the tree shows.
void ApplySearch(TForm1& form, TFilmClass& base, const QString& expression) {
    try {
        ApplySearchEntry(base, expression);
    } catch (const Exception& e) {
        form.Prompts().MessageDlg(e.Message(), TMsgDlgType::Error, mbOK);
    }
    RefillFilterBox(base);
}

} // namespace

void TForm1::SpeedButton10Click() {
    // The base is kept so that, if the active base changed while the modal prompt was open,
    // nothing is applied to the wrong base.
    TFilmClass* base = ActiveBase;
    if (!base)
        return;
    // The search entry is taken before the prompt. Here its result is unused; the mask builder is
    // given it as its starting expression.
    TakeSearchEntry(*base);
    RefillFilterBox(*base);
    TFindTextForm& prompt = m_filmCommands->FindTextForm();
    if (!m_filmCommands->ExecFindText(prompt) || ActiveBase != base)
        return;
    // The typed text is turned into a search expression before it is applied.
    ApplySearch(*this, *base, TextSearchExpression(prompt.Edit1()->text()));
}

void TForm1::BaseFindMenuItemClick() {
    TFilmClass* base = ActiveBase;
    // An empty RunMaskBuilder function disables this command.
    if (!base || !m_filmCommands->RunMaskBuilder)
        return;
    QString expression = TakeSearchEntry(*base);
    RefillFilterBox(*base);
    // The builder edits the expression in place; only on OK is the edited text applied.
    if (!m_filmCommands->RunMaskBuilder(expression) || ActiveBase != base)
        return;
    ApplySearch(*this, *base, expression);
}

// ------------------------------------------------------------ the desktop

namespace {

void ReportFailures(TForm1& form, const QString& title, const QStringList& failures) {
    // Nothing is shown on success. For two failures the message has three lines: the title, then
    // one failure per line.
    if (!failures.isEmpty())
        form.Prompts().MessageDlg(title + '\n' + failures.join('\n'), TMsgDlgType::Error, mbOK);
}

} // namespace

void TForm1::CreateAssocMenuClick() {
    TFilmCommands& c = *m_filmCommands;
    ReportFailures(*this, QStringLiteral("Ассоциация для расширения .MVK не создана полностью:"),
                   CreateFileAssociation(c.ProgramPath, ProgramIcon(), c.Places(), *c.Runner));
}

void TForm1::ShorcutMenuItemClick() {
    TFilmCommands& c = *m_filmCommands;
    ReportFailures(*this, QStringLiteral("Ярлык на рабочем столе не создан:"),
                   CreateDesktopShortcut(c.ProgramPath, ProgramIcon(), c.Places()));
}
