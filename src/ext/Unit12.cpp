/*
 * Export dialog. Each activation loads every plugin library found in the info plugin folders and
 * adds one combo item per library, so a combo index equals an index in m_plugins and Plugin(index)
 * finds the plugin behind an item. Button1Click gathers the films of the active base's selected
 * rows into a TExportRequest and runs RunExport, advancing the progress bar, with the listed
 * controls off for the run. The event filter turns Escape into cancel and turns Enter in the
 * fields into export. FormClose drops the list and the plugins until the next activation.
 */
#include "ext/Unit12.h"

#include "base/FilmClass.h"
#include "base/PlatformUtils.h"
#include "ext/PluginExport.h"
#include "ext/PluginTypes.h"
#include "ui/Prompts.h"
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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

bool IsEnter(int key) {
    // This accepts both the main Return key and the keypad Enter.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TExportPluginsForm::TExportPluginsForm(QWidget* parent, THost* host, TPrompts* prompts)
    : TPluginDialog(parent, host, prompts, QStringLiteral("ExportPluginsForm"),
                    QStringLiteral("Экспорт фильмов")) {

    m_comboBox1 = new QComboBox(this);
    m_comboBox1->setObjectName(QStringLiteral("ComboBox1"));
    m_fileNameEdit = new QLineEdit(this);
    m_fileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    m_saveFileButton = new QPushButton(QStringLiteral("..."), this);
    m_saveFileButton->setObjectName(QStringLiteral("SaveFileButton"));
    m_saveFileButton->setFixedWidth(28);
    m_checkBox1 = new QCheckBox(QStringLiteral("Экспортировать описание фильма"), this);
    m_checkBox1->setObjectName(QStringLiteral("CheckBox1"));
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
    m_progressBar->setTextVisible(false);
    m_button1 = new QPushButton(QStringLiteral("Экспортировать"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button2 = new QPushButton(QStringLiteral("Отмена"), this);
    m_button2->setObjectName(QStringLiteral("Button2"));
    m_setupButton = new QPushButton(QStringLiteral("Настройки..."), this);
    m_setupButton->setObjectName(QStringLiteral("SetupButton"));
    // With autoDefault off, Enter in a field does not press a button by itself; the event filter
    // decides what Enter does.
    for (QPushButton* button : {m_saveFileButton, m_button1, m_button2, m_setupButton})
        button->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    auto* pluginLabel = new QLabel(QStringLiteral("Плугины экспорта : "), this);
    pluginLabel->setBuddy(m_comboBox1);
    grid->addWidget(pluginLabel, 0, 0, 1, 2);
    grid->addWidget(m_comboBox1, 1, 0, 1, 2);
    auto* fileLabel = new QLabel(QStringLiteral("Имя экспортируемого файла : "), this);
    fileLabel->setBuddy(m_fileNameEdit);
    grid->addWidget(fileLabel, 2, 0, 1, 2);
    grid->addWidget(m_fileNameEdit, 3, 0);
    grid->addWidget(m_saveFileButton, 3, 1);
    grid->addWidget(m_checkBox1, 4, 0, 1, 2);
    grid->addWidget(m_progressBar, 5, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_setupButton);
    buttons->addStretch();
    buttons->addWidget(m_button1);
    buttons->addWidget(m_button2);
    grid->addLayout(buttons, 6, 0, 1, 2);
    // The width is 420, and the height is just what the layout needs.
    resize(420, minimumSizeHint().height());

    // activated fires only on a user's choice, not on clear or addItem, so FormActivate calls
    // ComboBox1Change itself.
    connect(m_comboBox1, &QComboBox::activated, this, &TExportPluginsForm::ComboBox1Change);
    connect(m_saveFileButton, &QPushButton::clicked, this,
            &TExportPluginsForm::SaveFileButtonClick);
    connect(m_setupButton, &QPushButton::clicked, this, &TExportPluginsForm::SetupButtonClick);
    connect(m_button1, &QPushButton::clicked, this, &TExportPluginsForm::Button1Click);
    connect(m_button2, &QPushButton::clicked, this, &TExportPluginsForm::reject);
    // The setup button is not filtered, so keys on it take the dialog's normal path.
    for (QWidget* w : std::initializer_list<QWidget*>{m_fileNameEdit, m_comboBox1, m_checkBox1,
                                                      m_saveFileButton, m_button1, m_button2})
        w->installEventFilter(this);
}

TExportPluginsForm::~TExportPluginsForm() = default;

TPluginFunctions* TExportPluginsForm::Plugin(int index) const {
    // An empty combo gives index -1, and that or any other index out of range yields null.
    return index >= 0 && index < int(m_plugins.size()) ? m_plugins[size_t(index)].get() : nullptr;
}

void TExportPluginsForm::FormActivate() {
    m_progressBar->setRange(0, 0);
    m_progressBar->reset();
    m_progressBar->setMaximum(1); // an empty bar, not a busy one
    m_comboBox1->clear();
    m_plugins.clear();
    bool textCut = false;
    for (const QString& path : PluginLibraries(InfoPluginFolders())) {
        auto plugin = std::make_unique<TPluginFunctions>(path);
        // textCut is true when any loaded plugin had CallError set.
        textCut |= plugin->CallError;
        m_comboBox1->addItem(plugin->ListName());
        m_plugins.push_back(std::move(plugin));
    }
    ActivateList(m_comboBox1, textCut);
    ComboBox1Change(m_comboBox1->currentIndex());
}

void TExportPluginsForm::ComboBox1Change(int index) {
    // Only a real index is remembered, so an empty list (-1) keeps the previous LastIndex.
    if (index >= 0)
        LastIndex = index;
    const TPluginFunctions* plugin = Plugin(index);
    // Setup needs a plugin with no Error and a Get_Setup_Proc.
    m_setupButton->setEnabled(plugin && !plugin->Error && plugin->Get_Setup_Proc);
    UpdateExportButton();
}

void TExportPluginsForm::UpdateExportButton() {
    const TPluginFunctions* plugin = Plugin(m_comboBox1->currentIndex());
    m_button1->setEnabled(plugin && !plugin->Error);
}

void TExportPluginsForm::SaveFileButtonClick() {
    const QString fileName =
        Prompts().ChooseSaveFile(QStringLiteral("Экспортирование данных"),
                                 StartFolder(kvdExportFiles), QStringLiteral("All files|*.*"));
    // An empty name means the dialog was cancelled, so the folder is remembered only for a real
    // choice.
    if (fileName.isEmpty())
        return;
    RememberFolder(kvdExportFiles, fileName);
    m_fileNameEdit->setText(fileName);
}

void TExportPluginsForm::SetupButtonClick() {
    if (const TPluginFunctions* plugin = Plugin(m_comboBox1->currentIndex()))
        plugin->RunSetup();
}

void TExportPluginsForm::Button1Click() {
    const TPluginFunctions* plugin = Plugin(m_comboBox1->currentIndex());
    TFilmClass* base = ActiveBase;
    // With no base, no usable plugin, or a run already going, the dialog just closes.
    if (!base || !plugin || plugin->Error || m_running) {
        accept();
        return;
    }
    TExportRequest request;
    request.FileName = m_fileNameEdit->text();
    request.WithDescription = m_checkBox1->isChecked();
    // Films are taken in the order of the selected rows in the base's tree.
    for (int row : base->Tree->SelectedRows())
        request.Films.push_back(base->Tree->FilmAt(row));

    TExportResult result;
    {
        // TRunScope lives until the closing brace, so the controls come back before the messages
        // below are shown.
        const TRunScope running(*this, {m_fileNameEdit, m_button1, m_button2, m_saveFileButton,
                                        m_comboBox1, m_checkBox1});
        // The maximum is at least 1: with 0 films the range is 0 to 1 rather than 0 to 0, which
        // would be a busy bar.
        m_progressBar->setRange(0, std::max<int>(1, int(request.Films.size())));
        m_progressBar->setValue(0);
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        // The total argument is ignored. Events are pumped at most every 30 ms, so 1000 fast films
        // do not each run the event loop.
        request.Progress = [&](int position, int) {
            m_progressBar->setValue(position);
            // The window keeps painting; its controls are off meanwhile.
            if (sinceEvents.elapsed() >= 30) {
                QCoreApplication::processEvents();
                sinceEvents.restart();
            }
        };
        try {
            result = RunExport(*base, *plugin, request);
        } catch (const Exception& e) {
            // After an error, result keeps its default value, and the check below uses that value.
            Prompts().MessageDlg(e.Message(), TMsgDlgType::Error, mbOK);
        }
    }
    const QString unreadable = UnreadableDescriptionsMessage(result.UnreadableDescriptions);
    if (!unreadable.isEmpty())
        Prompts().MessageDlg(unreadable, TMsgDlgType::Warning, mbOK);
    accept();
}

void TExportPluginsForm::FormClose() {
    m_comboBox1->clear();
    m_plugins.clear();
}

// Only key presses are handled here. Escape rejects from any watched widget. Enter in the file
// name, the combo or the check box runs the export when Button1 is enabled and is swallowed either
// way.
bool TExportPluginsForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    const bool enterPresses =
        watched == m_fileNameEdit || watched == m_comboBox1 || watched == m_checkBox1;
    if (IsEnter(key) && enterPresses) {
        if (m_button1->isEnabled())
            Button1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
