#pragma once
// The main window's plug-in commands: "Экспортировать данные",
// "Импортировать данные" (modal dialogs on the active base) and
// "Настройки плугинов" (the manager, not modal). The windows live as long as
// the main window.
#include <QObject>
#include <QPointer>

class TExportPluginsForm;
class TForm1;
class TImportPluginsForm;
class TPlannerSetupForm;

class TPluginCommands : public QObject {
    Q_OBJECT
public:
    explicit TPluginCommands(TForm1& form);

    TExportPluginsForm* ExportPluginsForm() const;
    TImportPluginsForm* ImportPluginsForm() const;
    TPlannerSetupForm* PlannerSetupForm() const;

    void ExportMenuItemClick();
    void ImportMenuItemClick();
    void PluginsMenuItemClick();

private:
    TForm1& m_form;
    QPointer<TExportPluginsForm> m_export;
    QPointer<TImportPluginsForm> m_import;
    QPointer<TPlannerSetupForm> m_planner;
    bool m_plannerPlaced = false; // the first showing places it
};
