/*
 * Builds the fixed lists of command names and derives each command's enabled state from a
 * TBaseCommandInput. BaseCommandStates first sets every name in BaseCommandNames to HasBase, then
 * overrides the save, compare and transfer entries. The transfer names are kept in their own list,
 * and that list is appended to the base list, so both lists name them.
 */
#include "ui/BaseCommands.h"

// Built once, on the first call. BaseCommandNames appends this list, so these five controls get
// their states from BaseCommandStates too.
const QStringList& TransferCommandNames() {
    static const QStringList names = {
        QStringLiteral("DiskSwapButton"),    QStringLiteral("SendFilmButton"),
        QStringLiteral("DisableSwapButton"), QStringLiteral("DiskSwapMenuItem"),
        QStringLiteral("CopyFilmsMenuItem"),
    };
    return names;
}

const QStringList& BaseCommandNames() {
    // The lambda runs once and fills the function-local static, which is then returned by
    // reference on every call.
    static const QStringList names = [] {
        QStringList list = {
            // Buttons.
            QStringLiteral("SaveBaseButton"),
            QStringLiteral("CreateFilmButton"),
            QStringLiteral("EditFilmButton"),
            QStringLiteral("DeleteFilmButton"),
            QStringLiteral("CopyFilmButton"),
            QStringLiteral("FindButton1"),
            QStringLiteral("FindButton2"),
            QStringLiteral("ExportButton"),
            QStringLiteral("ImportButton"),
            QStringLiteral("SetupButton"),
            QStringLiteral("ManageFriendButton"),
            QStringLiteral("CompareButton"),
            // Menu items.
            QStringLiteral("SaveMenuItem"),
            QStringLiteral("SaveAsBaseMenuItem"),
            QStringLiteral("SaveIniMenuItem"),
            QStringLiteral("CloseBaseMenu"),
            QStringLiteral("CreateMenuItem"),
            QStringLiteral("EditFilmMenuItem"),
            QStringLiteral("DeleteMenuItem"),
            QStringLiteral("CopyFilmMenuItem"),
            QStringLiteral("BaseFindTextMenuItem"),
            QStringLiteral("BaseFindMenuItem"),
            QStringLiteral("StatisticMenu"),
            QStringLiteral("LinksMenuItem"),
            QStringLiteral("FragmentMenuItem"),
            QStringLiteral("DiskNumbersMenuItem"),
            QStringLiteral("ExportMenuItem"),
            QStringLiteral("ImportMenuItem"),
            QStringLiteral("CompareMenuItem"),
            QStringLiteral("ExpertMenu"),
            QStringLiteral("ShowDeletedMenuItem"),
            QStringLiteral("RestoreFilmMenuItem"),
            QStringLiteral("ReindexBaseMenuItem"),
            QStringLiteral("SetupMenuItem"),
            QStringLiteral("ShowViewedMenuItem"),
            QStringLiteral("ShowNewMenuItem"),
            QStringLiteral("ContentsMenuItem"),
            QStringLiteral("SendFilmsMenuItem"),
            QStringLiteral("DetailsMenuItem"),
            QStringLiteral("RecycledMenuItem"),
            QStringLiteral("OpenTrashMenuItem"),
        };
        // The transfer controls go last, so every name in TransferCommandNames is also a name in
        // BaseCommandNames.
        list += TransferCommandNames();
        return list;
    }();
    return names;
}

TCommandStates BaseCommandStates(const TBaseCommandInput& input) {
    TCommandStates states;
    // Every command starts at HasBase. Without a base, all are false and the function returns at
    // once. With a base, all are true and the lines below override some of them.
    for (const QString& name : BaseCommandNames())
        states.emplace(name, input.HasBase);
    if (!input.HasBase)
        return states;
    // Operator[] overwrites entries inserted above. Every name set here is in BaseCommandNames, so
    // no new key is added.
    states[QStringLiteral("SaveBaseButton")] = input.Modified;
    states[QStringLiteral("SaveMenuItem")] = input.Modified;
    // For example, OpenCount 2 enables both compare commands, while 1 or 3 disables them.
    const bool compare = input.OpenCount == 2;
    states[QStringLiteral("CompareButton")] = compare;
    states[QStringLiteral("CompareMenuItem")] = compare;
    // The transfer mode: a base in it ends it; a base outside it may start it.
    const bool inMode = input.SendsToPartner || input.ReceivesFromPartner;
    states[QStringLiteral("DiskSwapButton")] = !inMode;
    states[QStringLiteral("DisableSwapButton")] = inMode;
    states[QStringLiteral("SendFilmButton")] = input.SendsToPartner;
    states[QStringLiteral("CopyFilmsMenuItem")] = input.SendsToPartner;
    // Unlike the button, this menu item stays enabled both in and out of transfer mode.
    states[QStringLiteral("DiskSwapMenuItem")] = true;
    return states;
}
