/*
 * Base of the plug-in dialogs: the derived dialog supplies FormActivate and FormClose, and this
 * class calls each once per opening, the first from showEvent and the second from done, paired by
 * m_open. While open, the US keyboard layout is on, and the previous layout returns on close.
 * TRunScope sets m_running, which makes reject and closeEvent ignore every attempt to close, and
 * it disables controls for the run and restores them afterwards.
 */
#include "ext/PluginDialog.h"

#include "base/FilmClass.h"
#include "base/PlatformUtils.h"
#include "ext/PluginTypes.h"
#include "ui/Prompts.h"
#include "ui/Unit1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QShowEvent>

TPluginDialog::TPluginDialog(QWidget* parent, THost* host, TPrompts* prompts,
                             const QString& objectName, const QString& caption)
    : QDialog(parent), m_host(host), m_prompts(prompts) {
    // Without supplied prompts the dialog makes and owns its own.
    if (!m_prompts) {
        m_ownPrompts = std::make_unique<TQtPrompts>(this);
        m_prompts = m_ownPrompts.get();
    }
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(true);
}

TPluginDialog::~TPluginDialog() = default;

void TPluginDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent fires again when the window is re-shown, for example after being minimised; m_open
    // keeps FormActivate to once per opening.
    if (!m_open) {
        m_open = true;
        FormActivate();
    }
}

void TPluginDialog::ActivateList(QComboBox* list, bool textCut) {
    const int count = list->count();
    // LastIndex 5 with 3 items becomes 0, -1 with items becomes 0, and an empty list always gives
    // -1.
    if (LastIndex >= count || (LastIndex < 0 && count > 0))
        LastIndex = count > 0 ? 0 : -1;
    list->setCurrentIndex(LastIndex);
    if (m_host) {
        // The layout is saved before switching so that RestoreLayout can put it back.
        m_savedLayout = m_host->KeyboardLayoutName();
        m_host->ActivateKeyboardLayout(QStringLiteral("00000409"));
    }
    if (textCut)
        m_prompts->SystemMessageBox(QString::fromUtf8(PluginCallErrorText),
                                    QString::fromUtf8(PluginCallErrorCaption));
}

void TPluginDialog::RestoreLayout() {
    // m_savedLayout is set only on activation, so it is restored only while open.
    if (m_host && m_open)
        m_host->ActivateKeyboardLayout(m_savedLayout);
}

QString TPluginDialog::StartFolder(const char* valueName) const {
    QString folder = LoadDialogDir(QString::fromLatin1(valueName));
    if (folder.isEmpty() && ActiveBase)
        folder = ActiveBase->BaseDir;
    return folder;
}

void TPluginDialog::RememberFolder(const char* valueName, const QString& fileName) const {
    try {
        SaveDialogDir(QString::fromLatin1(valueName),
                      QFileInfo(fileName).absolutePath() + QLatin1Char('/'));
    } catch (const Exception&) {
        // Remembering the folder is a convenience only.
    }
}

TPluginDialog::TRunScope::TRunScope(TPluginDialog& dialog, std::initializer_list<QWidget*> controls)
    : m_dialog(dialog) {
    m_controls.reserve(controls.size());
    for (QWidget* control : controls)
        m_controls.emplace_back(control, control->isEnabled());
    m_dialog.m_running = true;
    for (const auto& [control, enabled] : m_controls)
        control->setEnabled(false);
}

TPluginDialog::TRunScope::~TRunScope() {
    for (const auto& [control, enabled] : m_controls)
        if (control)
            control->setEnabled(enabled);
    m_dialog.m_running = false;
}

void TPluginDialog::reject() {
    // Esc and Отмена do nothing during a run.
    if (!m_running)
        QDialog::reject();
}

void TPluginDialog::done(int result) {
    QDialog::done(result);
    // RestoreLayout checks m_open, so the flag is cleared only after it has run; the flag also
    // keeps FormClose to once per opening.
    if (m_open) {
        FormClose();
        RestoreLayout();
        m_open = false;
    }
}

void TPluginDialog::closeEvent(QCloseEvent* event) {
    if (m_running) {
        // The window's own close button is refused during a run.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
