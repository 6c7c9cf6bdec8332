#pragma once
// Which commands of the main window a base enables: a pure table over the
// state of the active base, so the rules are checked without a window.
// Commands are named by the objectName of their button or menu item.
#include <QString>
#include <QStringList>
#include <map>

struct TBaseCommandInput {
    bool HasBase = false;
    bool Modified = false;
    int OpenCount = 0;
    bool SendsToPartner = false;
    bool ReceivesFromPartner = false;
};

// The buttons and menu items that follow the active base, transfer-mode
// controls and the save button included.
const QStringList& BaseCommandNames();
// The transfer-mode controls (set by activation, not by the enable table).
const QStringList& TransferCommandNames();

// The enabled state of every command of BaseCommandNames():
// - no base: everything disabled;
// - a base: enabled, except "Сохранить" and the save button, which follow the
//   modified state, and the two compare commands, enabled with exactly two
//   open bases; the transfer-mode controls follow the base's partners.
// A standard map: inserting into Qt's hash may not throw, and running out of
// memory there would end the program instead of failing the command.
using TCommandStates = std::map<QString, bool>;
TCommandStates BaseCommandStates(const TBaseCommandInput& input);
