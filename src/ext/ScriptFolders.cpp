/*
 * Lists the look-up script folders: the program's "scripts" folder first, then a "scripts" folder
 * under the user's data folder when the program folder cannot be written.
 */
#include "ext/ScriptFolders.h"

#include "ui/Unit1.h"

#include <QFileInfo>
#include <QStandardPaths>

QStringList LookupScriptFolders() {
    const QString program = ProgramDir + QStringLiteral("scripts");
    QStringList folders{program};
    if (!QFileInfo(ProgramDir).isWritable()) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!data.isEmpty())
            folders << data + QStringLiteral("/scripts");
    }
    return folders;
}
