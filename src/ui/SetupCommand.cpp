// The main window's settings command: the settings dialog of the active
// base, made once, and the page it remembers across bases.
#include "settings/Unit17.h"
#include "ui/SidePanes.h"
#include "ui/Unit1.h"

namespace {

TSetupForm& SetupFormOf(TForm1& form) {
    if (auto* dialog =
            form.findChild<TSetupForm*>(QStringLiteral("SetupForm"), Qt::FindDirectChildrenOnly))
        return *dialog;
    auto* dialog = new TSetupForm(&form);
    dialog->FilePrompts = &form.Prompts();
    // Stored columns and detail colours reach the lights, the tree and the details pane.
    dialog->OnColumnsStored = [&form](TFilmClass& base) { form.LoadColumnLeds(&base); };
    dialog->OnDetailColorsStored = [&form](TFilmClass& base) {
        form.UpdateDetailsRowHeights(&base);
    };
    dialog->OnGradientStored = [&form](TFilmClass& base) { form.Panes().FollowGradient(&base); };
    return *dialog;
}

} // namespace

TSetupForm& TForm1::SetupForm() {
    return SetupFormOf(*this);
}

int TForm1::SetupPageTag() {
    return SetupForm().PageTag();
}

void TForm1::SetSetupPage(int tag) {
    SetupForm().SetPageTag(tag);
}

void TForm1::SetupMenuItemClick() {
    if (!ActiveBase)
        return;
    TSetupForm& dialog = SetupForm();
    dialog.SetBase(ActiveBase);
    dialog.FormActivate();
    dialog.exec();
    dialog.SetBase(nullptr);
}

void TForm1::SaveIniMenuItemClick() {
    if (!ActiveBase)
        return;
    TSetupForm& dialog = SetupForm();
    dialog.SetBase(ActiveBase);
    dialog.SaveAllButtonClick();
    dialog.SetBase(nullptr);
}
