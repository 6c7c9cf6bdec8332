#pragma once
// A program folder laid out with the sample plug-ins for the plug-in tests.
#include "base/FilmClass.h"
#include "ui/Unit1.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <dlfcn.h>

class TPluginFolder {
public:
    TPluginFolder() {
        ProgramDir = m_dir.path() + QLatin1Char('/');
        QDir(ProgramDir).mkpath(QStringLiteral("plugins1"));
        QDir(ProgramDir).mkpath(QStringLiteral("plugins/import"));
    }
    ~TPluginFolder() { ProgramDir.clear(); }

    // Copies a sample library into a folder below the program folder.
    QString Install(const QString& sample, const QString& folder = QStringLiteral("plugins1"),
                    const QString& asName = {}) {
        const QString target = ProgramDir + folder + QLatin1Char('/') +
                               (asName.isEmpty() ? sample + QStringLiteral(".so") : asName);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(QStringLiteral(KINO_PLUGIN_DIR "/") + sample + QStringLiteral(".so"),
                         target))
            qFatal("cannot copy the sample plug-in %s", qPrintable(sample));
        return target;
    }
    // A file that ends in ".so" but is no library.
    QString InstallNotALibrary(const QString& folder = QStringLiteral("plugins1")) {
        const QString target = ProgramDir + folder + QStringLiteral("/notlib.so");
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(target));
        file.write("this is no library\n");
        return target;
    }
    QString Path(const QString& name) const { return ProgramDir + name; }

private:
    QTemporaryDir m_dir;
};

// The base's filter box holds one search entry with this expression,
// chosen and applied.
inline void SetFilter(TFilmClass& base, const QString& expression) {
    base.ViewState.FilterItems = {{QStringLiteral("Поиск"), 0, TSearchSave{expression}}};
    base.ViewState.FilterIndex = 0;
    base.FilterComboChange();
}

// An int the sample library exports, by its path. The library stays loaded
// from here to the end of the test program, so the count goes on across
// the loads and unloads of the code under test.
inline void* SampleSymbol(const QString& libraryPath, const char* name) {
    // dlopen counts its own references: this one is never given back.
    void* handle = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW);
    return handle ? dlsym(handle, name) : nullptr;
}
inline int* SampleCounter(const QString& libraryPath, const char* name) {
    return static_cast<int*>(SampleSymbol(libraryPath, name));
}
