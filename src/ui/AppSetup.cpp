#include "ui/AppSetup.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

bool InitApplication(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("Kinolent"));
    // The program ends when the main window closes, also when it closes from
    // the tray menu while hidden, and not when a message box closes while the
    // window sits in the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    // The interface is Russian whatever the system's language: so are Qt's
    // own dialogs and buttons.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder))
        return false;
    translator->setParent(&app);
    QApplication::installTranslator(translator.release());
    return true;
}

QStringList CommandLineFiles(const QStringList& arguments, const QString& startFolder) {
    const QDir folder(startFolder);
    QStringList files;
    for (const QString& name : arguments) {
        if (name.isEmpty()) {
            files << name;
            continue;
        }
        const QString path = folder.absoluteFilePath(name);
        // "." and doubled separators go; ".." stays for the file system to
        // resolve, since after a link it is not the link's own folder.
        files << (name.split(QLatin1Char('/')).contains(QStringLiteral(".."))
                      ? path
                      : QDir::cleanPath(path));
    }
    return files;
}
