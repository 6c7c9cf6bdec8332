/*
 * Shows each plug-in library found below the info plug-in folders in a tree. There is one group
 * node each for export, import and planning plug-ins; any other class sits at the top level. Each
 * node stores a raw pointer to its TPluginFunctions in the first column's UserRole data. The form
 * owns those objects in m_groups and m_plugins, so nodes must be removed before the objects are.
 * Showing the form rescans and closing it frees the plug-ins. The selection drives the setup
 * button, a double click opens the information sheet, and the test button runs a temporary-storage
 * export of the active base.
 */
#include "ext/SetupPlanner.h"

#include "base/FilmClass.h"
#include "ext/PluginInfo.h"
#include "ext/PluginTypes.h"
#include "ext/PluginView.h"
#include "ui/Prompts.h"
#include "ui/Unit1.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum TColumn { colPlugin = 0, colVersion, colComment, colPath };

} // namespace

TPlannerSetupForm::TPlannerSetupForm(QWidget* parent, TPrompts* prompts)
    : QWidget(parent, Qt::Window), m_prompts(prompts) {
    // Without prompts from the caller, the form makes its own Qt ones and keeps them alive in
    // m_ownPrompts.
    if (!m_prompts) {
        m_ownPrompts = std::make_unique<TQtPrompts>(this);
        m_prompts = m_ownPrompts.get();
    }
    setObjectName(QStringLiteral("PlannerSetupForm"));
    setWindowTitle(QStringLiteral("Настройки планировщика"));
    auto* box = new QGroupBox(QStringLiteral(" Плугины : "), this);
    m_tree = new QTreeWidget(box);
    m_tree->setObjectName(QStringLiteral("PluginsTree"));
    m_tree->setColumnCount(4);
    m_tree->setHeaderLabels({QStringLiteral("Плугин"), QStringLiteral("Версия"),
                             QStringLiteral("Описание"), QStringLiteral("Путь")});
    m_tree->header()->setSectionsMovable(true);
    m_tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_tree->setColumnWidth(colPlugin, 300);
    m_tree->setColumnWidth(colVersion, 60);
    m_tree->setColumnWidth(colComment, 220);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(m_tree);

    m_refreshButton = new QPushButton(QStringLiteral("Обновить список"), this);
    m_refreshButton->setObjectName(QStringLiteral("mxFlatButton1"));
    m_setupButton = new QPushButton(QStringLiteral("Настройки..."), this);
    m_setupButton->setObjectName(QStringLiteral("SetupButton"));
    m_setupButton->setEnabled(false);
    m_testButton = new QPushButton(QStringLiteral("mxFlatButton2"), this);
    m_testButton->setObjectName(QStringLiteral("mxFlatButton2"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_refreshButton);
    buttons->addWidget(m_setupButton);
    buttons->addStretch();
    buttons->addWidget(m_testButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    resize(760, 360);

    m_infoForm = new TPluginInfoForm(this);
    // By default the sheet is shown modally; a test can replace this hook.
    ShowInfoSheet = [](TPluginInfoForm& sheet) { sheet.exec(); };

    const char* groupNames[] = {"Плугины экспорта", "Плугины импорта",
                                "Плугины планировщика/временной панели"};
    QTreeWidgetItem** groupNodes[] = {&GroupExport, &GroupImport, &GroupPlanning};
    // Each group node gets a TPluginFunctions of its own, built from an empty path and the group's
    // caption and kept in m_groups, so its cells come from SetCells like a plug-in's.
    for (int i = 0; i < 3; ++i) {
        m_groups.push_back(
            std::make_unique<TPluginFunctions>(QString(), QString::fromUtf8(groupNames[i])));
        auto* node = new QTreeWidgetItem(m_tree);
        node->setData(colPlugin, Qt::UserRole,
                      QVariant::fromValue(static_cast<void*>(m_groups.back().get())));
        SetCells(node, *m_groups.back());
        *groupNodes[i] = node;
    }

    connect(m_refreshButton, &QPushButton::clicked, this, &TPlannerSetupForm::RefreshClick);
    connect(m_setupButton, &QPushButton::clicked, this, &TPlannerSetupForm::SetupButtonClick);
    connect(m_testButton, &QPushButton::clicked, this, &TPlannerSetupForm::TestButtonClick);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &TPlannerSetupForm::SelectionChange);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &TPlannerSetupForm::TreeDoubleClick);
}

TPlannerSetupForm::~TPlannerSetupForm() {
    // The nodes go before the plug-ins they point to.
    m_tree->clear();
}

TPluginFunctions* TPlannerSetupForm::PluginOf(const QTreeWidgetItem* node) const {
    // Reads back the pointer stored as void* in the first column's UserRole; a null node gives
    // null.
    return node ? static_cast<TPluginFunctions*>(node->data(colPlugin, Qt::UserRole).value<void*>())
                : nullptr;
}

void TPlannerSetupForm::SetCells(QTreeWidgetItem* node, const TPluginFunctions& plugin) {
    const TPluginInfo& info = plugin.Info;
    node->setText(colPlugin, plugin.ListName());
    QString version;
    // Version and path are shown only for a plug-in with a nonzero class. For example, major 2,
    // minor 5 and letter 'b' read "2.5b", while a zero letter adds nothing.
    if (info.PluginClass != 0) {
        version = QStringLiteral("%1.%2").arg(info.VersionMajor).arg(info.VersionMinor);
        if (info.VersionLetter)
            version += QChar(info.VersionLetter);
    }
    node->setText(colVersion, version);
    node->setText(colComment, info.Comment);
    node->setText(colPath, info.PluginClass != 0 ? plugin.FileName : QString());
    node->setForeground(colVersion, QColor(Qt::gray));
    node->setForeground(colComment, QColor(Qt::blue));
    node->setForeground(colPath, QColor(0xC0, 0xC0, 0xC0));
}

void TPlannerSetupForm::AddPluginNode(std::unique_ptr<TPluginFunctions> plugin) {
    QTreeWidgetItem* parent = nullptr;
    switch (plugin->Info.PluginClass) {
    case KV_CLASS_EXPORT:
        parent = GroupExport;
        break;
    case KV_CLASS_IMPORT:
        parent = GroupImport;
        break;
    case KV_CLASS_PLANNING:
        parent = GroupPlanning;
        break;
    default: // unusable, or a class no group is for: the top level
        break;
    }
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    // The stored pointer stays valid after the move below, because moving the unique_ptr does not
    // move the object it owns.
    node->setData(colPlugin, Qt::UserRole, QVariant::fromValue(static_cast<void*>(plugin.get())));
    SetCells(node, *plugin);
    // Every plug-in that reported a call error sets the flag, and ScanPlugins shows a single
    // message after the whole scan instead of one per plug-in.
    m_textCut |= plugin->CallError;
    m_plugins.push_back(std::move(plugin));
}

void TPlannerSetupForm::ScanFolder(const QString& folder) {
    const QDir dir(folder);
    // Folder links are not followed: a link back up would never end.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllDirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                          QDir::Name | QDir::IgnoreCase);
    // Subfolders are scanned where they sort, so nodes are added in a depth-first walk in
    // case-insensitive name order.
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            if (!entry.isSymLink())
                ScanFolder(entry.filePath() + QLatin1Char('/'));
        } else if (IsPluginLibraryName(entry.fileName())) {
            // Each file whose name passes IsPluginLibraryName becomes its own TPluginFunctions and
            // node, whatever its class turns out to be.
            AddPluginNode(std::make_unique<TPluginFunctions>(entry.filePath()));
        }
    }
}

void TPlannerSetupForm::ScanPlugins() {
    // The flag is reset for each scan, so the message covers only this scan's call errors.
    m_textCut = false;
    for (const QString& folder : InfoPluginFolders())
        ScanFolder(folder);
    m_tree->expandAll();
    if (m_textCut)
        m_prompts->SystemMessageBox(QString::fromUtf8(PluginCallErrorText),
                                    QString::fromUtf8(PluginCallErrorCaption));
}

void TPlannerSetupForm::ClearPlugins() {
    // Only the children of the three group nodes and the other top-level nodes are deleted; the
    // group nodes and their own objects in m_groups stay.
    for (QTreeWidgetItem* group : {GroupExport, GroupImport, GroupPlanning})
        qDeleteAll(group->takeChildren());
    for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* node = m_tree->topLevelItem(i);
        if (node != GroupExport && node != GroupImport && node != GroupPlanning)
            delete m_tree->takeTopLevelItem(i);
    }
    // The nodes are gone before m_plugins is cleared, so no node is left pointing at a freed
    // plug-in.
    m_plugins.clear();
    // Re-evaluates the setup button against whatever item is current after the deletions.
    SelectionChange();
}

void TPlannerSetupForm::RefreshClick() {
    ClearPlugins();
    ScanPlugins();
}

void TPlannerSetupForm::SelectionChange() {
    const TPluginFunctions* plugin = PluginOf(m_tree->currentItem());
    // The button is enabled only for a plug-in with a nonzero class and a setup routine.
    m_setupButton->setEnabled(plugin && plugin->Info.PluginClass != 0 && plugin->Get_Setup_Proc);
}

void TPlannerSetupForm::SetupButtonClick() {
    if (const TPluginFunctions* plugin = PluginOf(m_tree->currentItem()))
        plugin->RunSetup();
}

void TPlannerSetupForm::TreeDoubleClick() {
    TPluginFunctions* plugin = PluginOf(m_tree->currentItem());
    // A node without a plug-in, or a plug-in of class 0, shows no sheet.
    if (!plugin || plugin->Info.PluginClass == 0)
        return;
    m_infoForm->Plugin = plugin;
    ShowInfoSheet(*m_infoForm);
}

void TPlannerSetupForm::TestButtonClick() {
    const TPluginFunctions* plugin = PluginOf(m_tree->currentItem());
    TFilmClass* base = ActiveBase;
    // The test needs an open base, a selected plug-in and an export-to-temporary-storage routine;
    // without any of them nothing happens.
    if (!base || !plugin || !plugin->Temp_Storage_Save_Data)
        return;
    const QString fileName = m_prompts->ChooseSaveFile(
        QStringLiteral("mxFlatButton2"), base->BaseDir, QStringLiteral("All files|*.*"));
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    // Truncate empties an existing file. On failure, QFile's reason is shown and nothing is
    // exported.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_prompts->MessageDlg(QStringLiteral("Не удалось создать файл ") + fileName +
                                  QStringLiteral(": ") + file.errorString(),
                              TMsgDlgType::Error, mbOK);
        return;
    }
    // The view is a C copy of the base built for this test, and it is freed when it goes out of
    // scope at the end of the function.
    const TPluginBaseView view(*base);
    // The plug-in writes through the open file's raw descriptor, called once per film of the base
    // with 0 as the last argument.
    const int handle = file.handle();
    // The films come from the base's own list: the plug-in may have written
    // into the copy's.
    for (const auto& film : base->Films)
        plugin->Temp_Storage_Save_Data(handle, view.Film(film.get()), 0);
    file.close();
}

void TPlannerSetupForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a show requested by the program rescans; a spontaneous one from the window system, such
    // as restoring the window, keeps the list.
    if (!event->spontaneous())
        RefreshClick();
}

void TPlannerSetupForm::closeEvent(QCloseEvent* event) {
    // Closing frees every plug-in; the next non-spontaneous show scans them again.
    ClearPlugins();
    QWidget::closeEvent(event);
}
