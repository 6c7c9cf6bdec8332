// The main window's friends commands: the friends manager on the active
// base, and the lent-films panel that the "Окна" menu shows and hides and
// that follows the active base.
#include "base/FilmClass.h"
#include "settings/SendFilms.h"
#include "settings/UManager.h"
#include "ui/SidePanes.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QPointer>

namespace {

// Keeps the panel, which floats without a parent so that it has a taskbar
// entry of its own; docked, the docking area owns it.
class TLentPanelHolder : public QObject {
public:
    explicit TLentPanelHolder(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("LentPanelHolder"));
    }
    ~TLentPanelHolder() override {
        if (Panel && !Panel->parent())
            delete Panel.data();
    }
    QPointer<TViewSendFilmForm> Panel;
};

TLentPanelHolder* HolderOf(const TForm1& form) {
    return form.findChild<TLentPanelHolder*>(QStringLiteral("LentPanelHolder"),
                                             Qt::FindDirectChildrenOnly);
}

} // namespace

TUManagerForm& TForm1::UManagerForm() {
    if (auto* form =
            findChild<TUManagerForm*>(QStringLiteral("UManagerForm"), Qt::FindDirectChildrenOnly))
        return *form;
    auto* form = new TUManagerForm(this);
    form->Prompts = &Prompts();
    return *form;
}

TViewSendFilmForm& TForm1::SendFilmsPanel() {
    TLentPanelHolder* holder = HolderOf(*this);
    if (!holder)
        holder = new TLentPanelHolder(this);
    if (!holder->Panel) {
        auto* panel = new TViewSendFilmForm;
        panel->ActiveBase = [] { return ActiveBase; };
        panel->ManageFriends = [this] { ManageFriendButtonClick(); };
        panel->MainWindow = this;
        holder->Panel = panel;
    }
    return *holder->Panel;
}

void TForm1::ManageFriendButtonClick() {
    TFilmClass* base = ActiveBase;
    if (!base)
        return;
    TUManagerForm& form = UManagerForm();
    form.SetBase(base);
    form.exec();
    form.SetBase(nullptr);
    RefreshLentPanel(false);
}

void TForm1::SendFilmsMenuItemClick() {
    m_panes->LentMenuItemClick(Command(QStringLiteral("SendFilmsMenuItem"))->isChecked());
}

void TForm1::RefreshLentPanel(bool onlyChanged) {
    TLentPanelHolder* holder = HolderOf(*this);
    if (!holder || !holder->Panel)
        return;
    if (onlyChanged)
        holder->Panel->RefreshIfChanged();
    else
        holder->Panel->RefreshFriendTabs();
}
