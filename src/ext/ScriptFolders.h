#pragma once
// Where the look-up scripts are: "scripts" below the program folder and,
// when that is not writable, the same folder below the user's data folder.
#include <QStringList>

QStringList LookupScriptFolders();
