// The main window's edit and new-film commands: a working copy of the film
// goes into the film edit dialog, and after OK the core settles it in the
// base (a light change, a never-written record refilled, or a new version).
#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/FilmStore.h"
#include "base/FilmTree.h"
#include "ext/IdeEditor.h"
#include "settings/Unit17.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

TEditFilmDlg* TForm1::EditFilmDialog() {
    // Made on first use. The constructor sets EditFilmDlg itself, so the result of new is not
    // kept. The callbacks are attached only at creation.
    if (!EditFilmDlg) {
        new TEditFilmDlg(this); // owned by this window; sets EditFilmDlg
        EditFilmDlg->EditCodecs = [this] { SetupForm().ExecCodecOnly(EditFilmDlg->Base); };
        EditFilmDlg->ManageFriends = [this] { ManageFriendButtonClick(); };
        EditFilmDlg->EditScript = [this](const QString& path) {
            EditorFor(this, &Prompts()).EditScriptFile(path);
        };
    }
    return EditFilmDlg;
}

void TForm1::FillBoxPicker(const QStringList& boxes) {
    EditFilmDialog()->FillBoxPicker(boxes);
}

namespace {

void PrepareDialog(TEditFilmDlg* dlg, TFilmClass* base, TFilmType* film, TPrompts* prompts,
                   const TForm1& form) {
    // Film points at the working copy, which stays owned by the caller's unique_ptr.
    dlg->Film = film;
    dlg->Base = base;
    dlg->Prompts = prompts;
    dlg->GenreLookupList = form.GenreLookupList();
    dlg->CountryLookupList = form.CountryLookupList();
    dlg->LangLookupList = form.LangLookupList();
    dlg->FillTranslationQuality(base->Translations, base->Qualities);
}

void FocusTree(TFilmClass* base) {
    if (base->Tree->View)
        base->Tree->View->TakeFocus();
}

} // namespace

void TForm1::EditFilm(TFilmClass* base, const QString& caption) {
    // Only bases this window owns are edited. The same check runs again after the dialog, because
    // the base can be closed during the modal loop.
    if (!base || !m_owned.count(base))
        return;
    TFilmType* stored = base->Tree->FocusedFilm();
    if (!stored)
        return;
    std::unique_ptr<TFilmType> copy;
    try {
        // The copy also reads the description from the base's file. If that fails, editing is
        // refused.
        DuplicateFilm(*stored, copy, base->FileName);
    } catch (const Exception& e) {
        // Without its description the copy would lose it at OK.
        ShowError(QStringLiteral("Описание фильма не удалось прочитать, фильм не открыт для "
                                 "изменения: ") +
                  e.Message());
        return;
    }
    TEditFilmDlg* dlg = EditFilmDialog();
    PrepareDialog(dlg, base, copy.get(), m_prompts, *this);
    dlg->setWindowTitle(caption + QStringLiteral(" / Изменение информации о фильме. "));
    const bool ok = dlg->exec() == QDialog::Accepted;
    // The pointer is cleared so the dialog keeps no reference to the copy after it is moved into
    // the base or discarded.
    dlg->Film = nullptr;
    if (!m_owned.count(base))
        return;
    if (ok) {
        dlg->StoreDescription(*copy);
        // RecordModified tells the core whether the record itself changed. The core then makes a
        // light change, a refill or a new version.
        StoreEditedFilm(*base, stored, std::move(copy), dlg->RecordModified != 0);
        RefreshLentPanel(false);
    } else {
        // On Cancel the core discards the copy, and focus goes back to the tree.
        DiscardFilmCopy(*base, copy);
        FocusTree(base);
    }
}

void TForm1::NewFilm(TFilmClass* base, const QString& caption) {
    if (!base || !m_owned.count(base))
        return;
    // The :: calls the free function that makes an empty film, not this member.
    std::unique_ptr<TFilmType> copy = ::NewFilm();
    TEditFilmDlg* dlg = EditFilmDialog();
    dlg->setWindowTitle(caption + QStringLiteral(" / Создание информации о фильме."));
    PrepareDialog(dlg, base, copy.get(), m_prompts, *this);
    const bool ok = dlg->exec() == QDialog::Accepted;
    dlg->Film = nullptr;
    if (!m_owned.count(base))
        return;
    if (ok) {
        dlg->StoreDescription(*copy);
        StoreNewFilm(*base, std::move(copy));
        RefreshLentPanel(false);
    } else {
        DiscardFilmCopy(*base, copy);
        FocusTree(base);
    }
}

void TForm1::SpeedButton3Click() {
    if (ActiveBase)
        NewFilm(ActiveBase, ActiveBase->Caption);
}

void TForm1::SpeedButton4Click() {
    TFilmClass* base = ActiveBase;
    // Editing needs a non-empty tree with a selection; EditFilm then edits the focused film.
    if (!base || base->Tree->NodeCount() == 0 || base->Tree->SelectedCount() == 0)
        return;
    EditFilm(base, base->Caption);
}
