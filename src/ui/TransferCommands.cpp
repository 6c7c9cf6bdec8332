#include "ui/TransferCommands.h"

#include "base/Config.h"
#include "base/FilmClass.h"
#include "base/FilmCompare.h"
#include "base/FilmRelease.h"
#include "base/FilmTexts.h"
#include "base/HotKeyWord.h"
#include "base/PartnerLinks.h"
#include "base/gui/MyForm.h"
#include "settings/BaseCompare.h"
#include "ui/BaseCommands.h"
#include "ui/Unit1.h"
#include "ui/Unit11.h"
#include "ui/Unit4.h"
#include "ui/Unit9.h"
#include "ui/controls/MyPBar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <algorithm>
#include <optional>

namespace {

const QString StatusWork = QStringLiteral("Работа с базой");

// The commands that close, save, edit or compare bases: none of them may
// touch the two bases while the comparison lets the message loop run.
QStringList CommandsHeldByCompare() {
    QStringList names = BaseCommandNames();
    names << QStringLiteral("CreateBaseMenuItem") << QStringLiteral("OpenBaseMenu")
          << QStringLiteral("OpenBaseMenu1") << QStringLiteral("OpenBaseButton");
    return names;
}

} // namespace

TTransferCommands::TTransferCommands(TForm1& form) : QObject(&form), m_form(form) {
    setObjectName(QStringLiteral("TransferCommands"));
    Q_INIT_RESOURCE(transfer);
    ExecCompare = [](TBaseCompareForm& dialog) { return dialog.exec() == QDialog::Accepted; };
    ExecSelectSend = [](TSelectSendForm& dialog) { return dialog.exec() == QDialog::Accepted; };
    ExecAbout = [](TAboutBox& box) { box.exec(); };
}

TBaseCompareForm& TTransferCommands::CompareForm() {
    if (!m_compare) {
        m_compare = new TBaseCompareForm(&m_form);
        m_compare->BaseCaptions = [this] {
            QStringList captions;
            for (TFilmClass* base : m_form.OpenBases())
                captions << base->Caption;
            return captions;
        };
    }
    return *m_compare;
}

TSelectSendForm& TTransferCommands::SelectSendForm() {
    if (!m_selectSend)
        m_selectSend = new TSelectSendForm(&m_form);
    return *m_selectSend;
}

TAboutBox& TTransferCommands::AboutBox() {
    if (!m_about)
        m_about = new TAboutBox(&m_form);
    return *m_about;
}

TTimeCalcForm& TTransferCommands::TimeCalcForm() {
    if (!m_timeCalc)
        m_timeCalc = new TTimeCalcForm(&m_form);
    return *m_timeCalc;
}

// ------------------------------------------------------------ TForm1 side

TTransferCommands& TForm1::TransferCommands() const {
    return *m_transferCommands;
}

void TForm1::SetBaseIcon(TFilmClass* base, const QString& name) {
    TMyForm* window = BaseWindow(base);
    if (!window)
        return;
    const QString path = name == QLatin1String("MAINICON") ? QStringLiteral(":/ui/MAINICON")
                                                           : QStringLiteral(":/transfer/") + name;
    window->setWindowIcon(QIcon(path));
    window->setProperty("IconName", name);
    window->update();
}

void TForm1::RefreshTransferIcon(TFilmClass* base) {
    SetBaseIcon(base,
                InTransferLink(*base) ? QStringLiteral("MSENDICON") : QStringLiteral("MAINICON"));
}

void TForm1::ApplyTransferControls(TFilmClass* base) {
    TBaseCommandInput input;
    input.HasBase = base != nullptr;
    input.Modified = base && base->GetModified();
    input.OpenCount = int(m_openBases.size());
    input.SendsToPartner = base && base->SendTo;
    input.ReceivesFromPartner = base && base->SendFrom;
    const TCommandStates states = BaseCommandStates(input);
    TCommandStates transfer;
    for (const QString& name : TransferCommandNames()) {
        const auto it = states.find(name);
        transfer.emplace(name, it != states.end() && it->second);
    }
    ApplyCommandStates(transfer);
    if (!base)
        return;
    const bool inMode = input.SendsToPartner || input.ReceivesFromPartner;
    QAction* diskSwap = Command(QStringLiteral("DiskSwapMenuItem"));
    diskSwap->setText(inMode ? QStringLiteral("Завершить режим передачи фильмов")
                             : QStringLiteral("Режим передачи фильмов..."));
    diskSwap->setIcon(
        QIcon(inMode ? QStringLiteral(":/ui/ENDSWAP") : QStringLiteral(":/ui/DISKSWAP")));
    diskSwap->setShortcut(
        HotKeyToKeySequence(base->HotKeys[inMode ? hkFilmSendEnd : hkFilmSendBegin]));
    Command(QStringLiteral("CopyFilmsMenuItem"))
        ->setShortcut(HotKeyToKeySequence(base->HotKeys[hkFilmSendCopy]));
    FreeFixedShortcuts();
}

void TForm1::TransferMenuItemClick() {
    if (ActiveBase && InTransferLink(*ActiveBase))
        DisableSwapButtonClick();
    else
        DiskSwapMenuItemClick();
}

void TForm1::DiskSwapMenuItemClick() {
    TFilmClass* sender = ActiveBase;
    if (!sender || m_transferCommands->Comparing)
        return;
    if (sender->SendTo) {
        m_prompts->MessageDlg(QStringLiteral("Данная база уже связана с ") +
                                  sender->SendTo->Caption,
                              TMsgDlgType::Information, mbOK);
        return;
    }
    TSelectSendForm& dialog = m_transferCommands->SelectSendForm();
    dialog.ActiveCaption = sender->Caption;
    dialog.Targets.clear();
    for (size_t i = 0; i < m_openBases.size(); ++i)
        if (MayReceive(*m_openBases[i], *sender))
            dialog.Targets.emplace_back(m_openBases[i]->Caption, int(i));
    if (!m_transferCommands->ExecSelectSend(dialog))
        return;
    // The dialog ran the message loop: the base it offered must still be there.
    if (std::find(m_openBases.begin(), m_openBases.end(), sender) == m_openBases.end())
        return;
    const int target = dialog.SendTarget;
    if (target >= 0) {
        if (target >= int(m_openBases.size()) || !MayReceive(*m_openBases[size_t(target)], *sender))
            return;
        TFilmClass* partner = m_openBases[size_t(target)];
        LinkPartners(*sender, *partner);
        RefreshTransferIcon(sender);
        RefreshTransferIcon(partner);
        if (TMyForm* window = BaseWindow(partner))
            window->setWindowTitle(TransferToCaption(*partner));
        ShowBase(sender);
        return;
    }
    if (target != TSelectSendForm::NewBaseTarget)
        return;
    std::unique_ptr<TFilmClass> created =
        CreateBase(QString(), false, TransferFromCaption(*sender));
    if (!created)
        return;
    TFilmClass* partner = created.get();
    partner->FullRewrite = 1;
    SetDefaultSettings(*partner);
    LinkPartners(*sender, *partner);
    // Until the main window owns the new base, a failure ends the link: the
    // sender must not send to a base that is gone.
    auto unlinkOnFailure = qScopeGuard([&] { EndTransferLink(*sender); });
    ValidateRemarkOrder(partner->RemarkOrder);
    TakeOverFromSender(*partner, *sender);
    // However the rest ends, a new base that stayed open is shown and
    // active, so that the commands follow the bases open (comparing takes
    // exactly two).
    auto showOnFailure = qScopeGuard([&] {
        if (std::find(m_openBases.begin(), m_openBases.end(), partner) == m_openBases.end())
            return;
        try {
            ShowBase(partner);
        } catch (...) {
            // The first failure is the one told.
        }
    });
    AddBase(std::move(created));
    unlinkOnFailure.dismiss();
    RefreshTransferIcon(sender);
    RefreshTransferIcon(partner);
    ApplyColumns(partner);
    // Should the showing itself fail, the guard tries it once more.
    ShowBase(partner);
    showOnFailure.dismiss();
}

void TForm1::DisableSwapButtonClick() {
    TFilmClass* base = ActiveBase;
    if (!base || m_transferCommands->Comparing)
        return;
    TFilmClass* partner = EndTransferLink(*base);
    if (!partner)
        return;
    RefreshTransferIcon(base);
    RefreshTransferIcon(partner);
    ShowBase(base);
}

void TForm1::SendFilmButton1Click() {
    if (ActiveBase && ActiveBase->SendTo && !m_transferCommands->Comparing) {
        const TFilmHold hold;
        ActiveBase->CopyFilmsFrom();
    }
}

void TForm1::TransferBaseEnding(TFilmClass* base) {
    for (TFilmClass* partner : BreakPartnerLinks(*base)) {
        RefreshTransferIcon(partner);
        if (partner == ActiveBase)
            ApplyTransferControls(partner);
    }
}

bool TForm1::DeferCloseWhileComparing() {
    if (!m_transferCommands->Comparing)
        return false;
    m_transferCommands->CloseWaiting = true;
    return true;
}

void TForm1::CompareButtonClick() {
    TTransferCommands& commands = *m_transferCommands;
    if (commands.Comparing || m_openBases.size() < 2)
        return;
    TBaseCompareForm& dialog = commands.CompareForm();
    if (!commands.ExecCompare(dialog))
        return;
    const int count = int(m_openBases.size());
    if (dialog.SourceIndex < 0 || dialog.SourceIndex >= count || dialog.DestIndex < 0 ||
        dialog.DestIndex >= count || dialog.SourceIndex == dialog.DestIndex)
        return;
    SetStatusPanel1(QStringLiteral("Сравнение баз"));
    TFilmClass* a = m_openBases[size_t(dialog.SourceIndex)];
    TFilmClass* b = m_openBases[size_t(dialog.DestIndex)];
    for (TFilmClass* base : {a, b})
        if (base->Films.empty()) {
            SetStatusPanel1(StatusWork);
            m_prompts->MessageDlg(QStringLiteral("В базе ") + base->Caption +
                                      QStringLiteral(" нет фильмов: сравнивать не с чем."),
                                  TMsgDlgType::Information, mbOK);
            return;
        }
    RunComparison(a, b, dialog.CheckBox2()->isChecked());
}

void TForm1::RunComparison(TFilmClass* a, TFilmClass* b, bool secondTitles) {
    TTransferCommands& commands = *m_transferCommands;
    // The comparison holds film pointers of both bases across the message
    // loop: nothing may free a film until the copies are made.
    std::optional<TFilmHold> hold;
    const QSet<QString> built = m_built;
    std::vector<QPointer<TMyForm>> frozen;
    frozen.reserve(2);
    // What the comparison sets is undone however it ends, even by a failure
    // that only the event loop catches: the main window can close and the
    // commands work again.
    const auto undo = [&] {
        commands.Comparing = false;
        m_built = built;
        hold.reset();
        for (const QPointer<TMyForm>& window : frozen)
            if (window)
                window->setEnabled(true);
        for (const char* name :
             {"CreateBaseMenuItem", "OpenBaseMenu", "OpenBaseMenu1", "OpenBaseButton"})
            if (QAction* action = Command(QString::fromLatin1(name)))
                action->setEnabled(true);
        ResetProgress();
        SetStatusPanel1(StatusWork);
        if (ActiveBase)
            BaseActivated(ActiveBase);
        else
            DisableBaseCommands();
    };
    auto undoOnFailure = qScopeGuard([&] {
        // A close asked for meanwhile is dropped with the failed command.
        commands.CloseWaiting = false;
        try {
            undo();
        } catch (...) {
            // The flags came first; the first failure is the one told.
        }
    });
    commands.Comparing = true;
    hold.emplace();
    // While the message loop runs nothing may close, save, edit or compare
    // a base, and the two bases' windows take no input.
    for (const QString& name : CommandsHeldByCompare()) {
        m_built.remove(name);
        if (QAction* action = Command(name))
            action->setEnabled(false);
    }
    for (TFilmClass* base : {a, b})
        if (TMyForm* window = BaseWindow(base)) {
            frozen.emplace_back(window);
            window->setEnabled(false);
        }

    const int turns = int(a->Films.size() + b->Films.size());
    SetStatusPanel2(QString());
    SetProgressMax(turns);
    SetProgressPosition(0);
    SetProgressVisible(true);
    SetBusy(true);
    const TCompareResult found = CompareFilmLists(a->Films, b->Films, secondTitles, [&](int done) {
        SetProgressPosition(done);
        QCoreApplication::processEvents();
        return std::find(m_openBases.begin(), m_openBases.end(), a) != m_openBases.end() &&
               std::find(m_openBases.begin(), m_openBases.end(), b) != m_openBases.end();
    });

    QStringList failures;
    if (!found.Stopped)
        MakeComparisonResults(a, b, found, turns, failures);
    // Should the undoing itself fail, the guard tries it once more.
    undo();
    undoOnFailure.dismiss();
    if (!failures.isEmpty())
        m_prompts->MessageDlg(CopyFailuresText(failures), TMsgDlgType::Warning, mbOK);
    if (commands.CloseWaiting) {
        commands.CloseWaiting = false;
        close();
    }
}

void TForm1::MakeComparisonResults(TFilmClass* a, TFilmClass* b, const TCompareResult& found,
                                   int turns, QStringList& failures) {
    SetStatusPanel1(QStringLiteral("Подготовка данных"));
    SetBusy(false);
    // The bar goes on over the copies, so it is full at the end.
    const int copies = int(found.MissingInB.size() + found.MissingInA.size());
    SetProgressMax(turns + copies);
    const QString captionA = a->Caption;
    const QString captionB = b->Caption;
    TFilmClass* results[2] = {};
    const QString captions[2] = {CompareResultCaption1(captionA, captionB),
                                 CompareResultCaption2(captionA, captionB)};
    for (int r = 0; r < 2; ++r) {
        std::unique_ptr<TFilmClass> base = CreateBase(QString(), false, captions[r]);
        if (!base)
            return;
        ValidateRemarkOrder(base->RemarkOrder);
        SetDefaultSettings(*base);
        results[r] = AddBase(std::move(base));
        SetBaseIcon(results[r], QStringLiteral("MCOMPARE"));
        if (TMyForm* window = BaseWindow(results[r]))
            window->show();
    }
    for (TFilmClass* result : results)
        BeginTreeUpdate(*result);
    // However the copying ends, the result bases' trees take updates again
    // and show the copies that joined them, which are unsaved.
    const auto show = [&] {
        for (TFilmClass* result : results) {
            result->SetModified(true);
            const auto endUpdate = qScopeGuard([&] { EndTreeUpdate(*result); });
            result->FilterComboChange();
        }
    };
    auto showOnFailure = qScopeGuard([&] {
        try {
            show();
        } catch (...) {
            // The first failure is the one told.
        }
    });
    int done = turns;
    auto step = [&](int) {
        if ((++done & 255) == 0)
            SetProgressPosition(done);
    };
    AppendFilmCopies(*results[0], *a, found.MissingInB, failures, step);
    AppendFilmCopies(*results[1], *b, found.MissingInA, failures, step);
    SetProgressPosition(turns + copies);
    SetStatusPanel1(StatusWork);
    // Should the showing itself fail, the guard tries it once more.
    show();
    showOnFailure.dismiss();
}

void TForm1::AboutMenuItemClick() {
    m_transferCommands->ExecAbout(m_transferCommands->AboutBox());
}

void TForm1::TimeCalcMenuItemClick() {
    TTimeCalcForm& calc = m_transferCommands->TimeCalcForm();
    if (calc.isHidden())
        calc.Edit1()->clear();
    calc.show();
    calc.raise();
    calc.activateWindow();
}
