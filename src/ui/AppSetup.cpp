#include "ui/AppSetup.h"

#include <QApplication>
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
