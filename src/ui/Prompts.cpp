/*
 * Turns the design's pipe-separated filters into Qt dialog filters. A save goes through the core's
 * widget prompts, and an open goes through the Qt open dialog over the parent.
 */
#include "ui/Prompts.h"

#include <QFileDialog>
#include <QStringList>

QString TQtPrompts::ChooseSaveFile(const QString& caption, const QString& folder,
                                   const QString& filter) {
    return m_widgets.ChooseSaveFile(caption, folder, DialogFilter(filter));
}

QString TQtPrompts::ChooseOpenFile(const QString& caption, const QString& folder,
                                   const QString& filter) {
    return QFileDialog::getOpenFileName(m_parent, caption, folder, DialogFilter(filter));
}

QString DialogFilter(const QString& pipeFilter) {
    // Text with no pipe is taken to be in dialog form already.
    if (!pipeFilter.contains(QLatin1Char('|')))
        return pipeFilter;
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts come in pairs: "Name|*.a;*.b|All|*.*" gives "Name (*.a *.b);;All (*.*)". A trailing
    // name without patterns is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}
