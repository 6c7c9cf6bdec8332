#pragma once
// The plug-in manager: every info plug-in below "plugins1", grouped by
// class, with each one's setup, its information sheet and a test of the
// temporary-storage export.
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TPluginFunctions;
class TPluginInfoForm;
class TPrompts;

class TPlannerSetupForm : public QWidget {
    Q_OBJECT
public:
    explicit TPlannerSetupForm(QWidget* parent = nullptr, TPrompts* prompts = nullptr);
    ~TPlannerSetupForm() override;

    QTreeWidget* PluginsTree() const { return m_tree; }
    QPushButton* RefreshButton() const { return m_refreshButton; }
    QPushButton* SetupButton() const { return m_setupButton; }
    QPushButton* TestButton() const { return m_testButton; }
    TPluginInfoForm* InfoForm() const { return m_infoForm; }
    QTreeWidgetItem* GroupExport = nullptr;
    QTreeWidgetItem* GroupImport = nullptr;
    QTreeWidgetItem* GroupPlanning = nullptr;

    // The plug-in of a node; null for a node without one.
    TPluginFunctions* PluginOf(const QTreeWidgetItem* node) const;
    // The sheet is shown modally; a test replaces it.
    std::function<void(TPluginInfoForm&)> ShowInfoSheet;

    void AddPluginNode(std::unique_ptr<TPluginFunctions> plugin);
    void ScanFolder(const QString& folder);
    void ScanPlugins();
    void ClearPlugins();
    void RefreshClick();
    void SelectionChange();
    void SetupButtonClick();
    void TreeDoubleClick();
    void TestButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetCells(QTreeWidgetItem* node, const TPluginFunctions& plugin);

    TPrompts* m_prompts;
    std::unique_ptr<TPrompts> m_ownPrompts;
    QTreeWidget* m_tree;
    QPushButton* m_refreshButton;
    QPushButton* m_setupButton;
    QPushButton* m_testButton;
    TPluginInfoForm* m_infoForm;
    std::vector<std::unique_ptr<TPluginFunctions>> m_groups;
    std::vector<std::unique_ptr<TPluginFunctions>> m_plugins;
    bool m_textCut = false;
};
