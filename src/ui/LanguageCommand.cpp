/*
 * Makes the language dialog on demand as a direct child of the main window, finds it again by the
 * name "LangForm", and connects the language menu item to show it modally. The dialog's
 * CreateForms callback runs CreateAppForms. That function calls each getter that makes a window on
 * first use, so all these windows exist when the dialog runs.
 */
#include "ui/LanguageCommand.h"

#include "ext/IdeEditor.h"
#include "ext/PickTree.h"
#include "ext/SrcResults.h"
#include "settings/FindOptions.h"
#include "settings/Language.h"
#include "ui/FilmCommands.h"
#include "ui/TransferCommands.h"
#include "ui/Unit1.h"

#include <QAction>

TLangForm& LangDialogOf(TForm1& form) {
    if (auto* dialog =
            form.findChild<TLangForm*>(QStringLiteral("LangForm"), Qt::FindDirectChildrenOnly))
        return *dialog;
    auto* dialog = new TLangForm(&form, &form.Prompts()); // owned by the main window
    dialog->CreateForms = [&form] { CreateAppForms(form); };
    return *dialog;
}

void CreateAppForms(TForm1& form) {
    // Windows made with the main window are there already; these wait for
    // their first use otherwise.
    form.EditFilmDialog();
    form.SetupForm();
    form.FilmCommands().FindTextForm();
    SearchResultFormFor(&form);
    PickTreeFormFor(&form);
    TFindOptionsForm::Of(&form, &form.Prompts());
    form.StatisticDialog();
    form.ShowCnvForm();
    form.UManagerForm();
    form.SendFilmsPanel();
    TTransferCommands& transfer = form.TransferCommands();
    transfer.CompareForm();
    transfer.SelectSendForm();
    transfer.AboutBox();
    transfer.TimeCalcForm();
    TEditor& editor = EditorFor(&form, &form.Prompts());
    editor.AddWatchForm();
    editor.EvaulateForm();
    editor.SetupEditForm();
    // Last, so the dialog itself counts among the windows made.
    LangDialogOf(form);
}

void InstallLanguageTool(TForm1& form) {
    // The dialog is made before the item is enabled, so even the first click finds it ready.
    LangDialogOf(form);
    if (QAction* item = form.Command(QStringLiteral("LanguageMenuItem"))) {
        item->setEnabled(true);
        QObject::connect(item, &QAction::triggered, &form, [&form] { LangDialogOf(form).exec(); });
    }
}
