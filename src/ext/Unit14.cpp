/*
 * The import dialog: FormActivate rescans the import plug-ins, fills the combo box and builds the
 * open dialog's filter, and the combo, file field and Import button then enable one another
 * through ComboBox1Change and Edit1Change. OpenFileButtonClick asks ChooseOpenFile for a source
 * file, with the chosen plug-in's filter entry preselected. ImportButtonClick runs RunImport on
 * ActiveBase, drives the progress bar from its callback, reports any outcome message and closes
 * the dialog. FormClose saves LastIndex and drops the plug-in list. Pointers from Chosen point
 * into m_plugins, so they are only good until the next rescan or close.
 */
#include "ext/Unit14.h"

#include "base/FilmClass.h"
#include "base/PlatformUtils.h"
#include "ext/PluginTypes.h"
#include "ui/Prompts.h"
#include "ui/Unit1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>

namespace {

// Entry is 1-based over the filters after DialogFilter, split at ";;". Zero or a number past the
// end leaves the dialog's own default filter in place. A cancelled dialog or an empty selection
// returns an empty string.
QString FileDialog(QWidget* parent, const QString& caption, const QString& folder,
                   const QString& filter, int entry) {
    QFileDialog dialog(parent, caption, folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = DialogFilter(filter).split(QStringLiteral(";;"));
    dialog.setNameFilters(filters);
    if (entry >= 1 && entry <= filters.size())
        dialog.selectNameFilter(filters[entry - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

TImportPluginsForm::TImportPluginsForm(QWidget* parent, THost* host, TPrompts* prompts)
    : TPluginDialog(parent, host, prompts, QStringLiteral("ImportPluginsForm"),
                    QStringLiteral("Импортирование данных")) {
    // The default chooser captures this, so the file dialog is parented to this form.
    ChooseOpenFile = [this](const QString& caption, const QString& folder, const QString& filter,
                            int entry) { return FileDialog(this, caption, folder, filter, entry); };

    m_comboBox1 = new QComboBox(this);
    m_comboBox1->setObjectName(QStringLiteral("ComboBox1"));
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_openFileButton = new QPushButton(QStringLiteral("..."), this);
    m_openFileButton->setObjectName(QStringLiteral("OpenFileButton"));
    m_openFileButton->setFixedWidth(28);
    m_progressBar1 = new QProgressBar(this);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setTextVisible(false);
    m_importButton = new QPushButton(QStringLiteral("Import"), this);
    m_importButton->setObjectName(QStringLiteral("ImportButton"));
    m_closeButton = new QPushButton(QStringLiteral("Close"), this);
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    // With auto-default off, Return does not fall through to a focused button; the event filter
    // decides what Enter does.
    for (QPushButton* button : {m_openFileButton, m_importButton, m_closeButton})
        button->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    auto* pluginLabel = new QLabel(QStringLiteral("Plugins : "), this);
    pluginLabel->setBuddy(m_comboBox1);
    grid->addWidget(pluginLabel, 0, 0, 1, 2);
    grid->addWidget(m_comboBox1, 1, 0, 1, 2);
    auto* fileLabel = new QLabel(QStringLiteral("Name of importing file : "), this);
    fileLabel->setBuddy(m_edit1);
    grid->addWidget(fileLabel, 2, 0, 1, 2);
    grid->addWidget(m_edit1, 3, 0);
    grid->addWidget(m_openFileButton, 3, 1);
    grid->addWidget(m_progressBar1, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_importButton);
    buttons->addWidget(m_closeButton);
    grid->addLayout(buttons, 5, 0, 1, 2);
    // The width is fixed at 400, and the height is the layout's minimum.
    resize(400, minimumSizeHint().height());

    // activated is emitted only on a user's choice, never on programmatic index changes, so
    // FormActivate calls ComboBox1Change itself.
    connect(m_comboBox1, &QComboBox::activated, this, &TImportPluginsForm::ComboBox1Change);
    connect(m_edit1, &QLineEdit::textChanged, this, &TImportPluginsForm::Edit1Change);
    connect(m_openFileButton, &QPushButton::clicked, this,
            &TImportPluginsForm::OpenFileButtonClick);
    connect(m_importButton, &QPushButton::clicked, this, &TImportPluginsForm::ImportButtonClick);
    connect(m_closeButton, &QPushButton::clicked, this, &TImportPluginsForm::reject);
    // Only these three widgets pass their key presses through eventFilter.
    for (QWidget* w : std::initializer_list<QWidget*>{m_edit1, m_comboBox1, m_openFileButton})
        w->installEventFilter(this);
}

TImportPluginsForm::~TImportPluginsForm() = default;

const TPlugins* TImportPluginsForm::Chosen() const {
    const int index = m_comboBox1->currentIndex();
    // Returns null for index -1 (an empty combo) and for any index past the scanned list.
    return index >= 0 && index < int(m_plugins.size()) ? &m_plugins[size_t(index)] : nullptr;
}

void TImportPluginsForm::FormActivate() {
    m_progressBar1->setRange(0, 1);
    m_progressBar1->setValue(0);
    bool textCut = false;
    m_plugins = ScanImportPlugins(ImportPluginFolders(), &textCut);
    m_comboBox1->clear();
    m_filter.clear();
    for (const TPlugins& plugin : m_plugins) {
        m_comboBox1->addItem(plugin.Name);
        // Broken plug-ins still get a combo row but no filter entry. With plug-ins A (usable), B
        // (error) and C (usable), the filter is "A|maskA|C|maskC|All files|*.*".
        if (!plugin.Error)
            m_filter += plugin.Name + QLatin1Char('|') + plugin.Mask + QLatin1Char('|');
    }
    m_filter += QStringLiteral("All files|*.*");
    ActivateList(m_comboBox1, textCut);
    // Runs even when the list is empty; Chosen is then null and every control but Close stays
    // disabled.
    ComboBox1Change(m_comboBox1->currentIndex());
}

void TImportPluginsForm::ComboBox1Change(int index) {
    // An index of -1 keeps the previously remembered LastIndex.
    if (index >= 0)
        LastIndex = index;
    const TPlugins* plugin = Chosen();
    const bool needsFile = plugin && !plugin->Error && plugin->NeededFile;
    m_edit1->setEnabled(needsFile);
    m_openFileButton->setEnabled(needsFile);
    // Re-evaluates the Import button for the new plug-in without waiting for a text change.
    Edit1Change();
}

void TImportPluginsForm::Edit1Change() {
    const TPlugins* plugin = Chosen();
    m_importButton->setEnabled(plugin && !plugin->Error &&
                               (!plugin->NeededFile || !m_edit1->text().isEmpty()));
}

void TImportPluginsForm::OpenFileButtonClick() {
    const TPlugins* plugin = Chosen();
    // The chosen plug-in's own entry: its place among the usable ones.
    int entry = 0;
    // Counts only usable plug-ins, matching the filter built in FormActivate. In the A, B, C
    // example, choosing C stops the count at 2, which preselects "C|maskC".
    for (const TPlugins& p : m_plugins) {
        if (!p.Error)
            ++entry;
        if (&p == plugin)
            break;
    }
    const QString fileName = ChooseOpenFile(QStringLiteral("Импортирование данных"),
                                            StartFolder(kvdImportFiles), m_filter, entry);
    // An empty result means cancelled: the edit text and the remembered folder stay unchanged.
    if (fileName.isEmpty())
        return;
    RememberFolder(kvdImportFiles, fileName);
    m_edit1->setText(fileName);
}

void TImportPluginsForm::ImportButtonClick() {
    const TPlugins* plugin = Chosen();
    TFilmClass* base = ActiveBase;
    // With nothing to run, or while m_running is set, the dialog just closes without importing.
    if (!base || !plugin || plugin->Error || m_running) {
        accept();
        return;
    }
    TImportOutcome outcome;
    {
        // The braces end the TRunScope before the outcome message box is shown.
        const TRunScope running(*this, {this});
        // Events are pumped at most once every 30 ms, so a long import does not spend its time
        // repainting.
        QElapsedTimer sinceRepaint;
        sinceRepaint.start();
        outcome = RunImport(*base, plugin->FileName, m_edit1->text(), [&](int position, int count) {
            // Position 1 sets the range from count. With count 200 the range is 0..200, and each
            // later call moves the bar to its position.
            if (position == 1)
                m_progressBar1->setRange(0, count);
            m_progressBar1->setValue(position);
            // The bar is repainted; the user's input waits for the end.
            if (sinceRepaint.elapsed() >= 30) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                sinceRepaint.restart();
            }
        });
    }
    const QString message = ImportOutcomeMessage(outcome);
    // An empty message shows no box; the dialog closes either way.
    if (!message.isEmpty())
        Prompts().MessageDlg(message, TMsgDlgType::Error, mbOK);
    accept();
}

void TImportPluginsForm::FormClose() {
    if (m_comboBox1->currentIndex() >= 0)
        LastIndex = m_comboBox1->currentIndex();
    // After this, the combo is empty and Chosen returns null until the next FormActivate.
    m_plugins.clear();
    m_comboBox1->clear();
}

bool TImportPluginsForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Escape in any of the filtered widgets closes the dialog as rejected.
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Enter in the edit or the combo is swallowed even when Import is disabled; on the open button
    // it keeps its normal handling.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (watched == m_edit1 || watched == m_comboBox1)) {
        if (m_importButton->isEnabled())
            ImportButtonClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
