#pragma once
// The main window's commands of the temporary panel, the deferred-jobs
// window and the what's-new window. The windows are made with the main
// window and live as long as it; the menu items show and hide them and
// their ticks follow the windows.
#include <QObject>
#include <QPointer>

class TForm1;
class TJobsForm;
class TTempPanelForm;
class TWEBNewsForm;

class TExtWindowCommands : public QObject {
    Q_OBJECT
public:
    explicit TExtWindowCommands(TForm1& form);

    TTempPanelForm* TempPanelForm() const;
    TJobsForm* JobsForm() const;
    TWEBNewsForm* WEBNewsForm() const;

    // "Открыть "Временная панель"": the tick flipped, the panel shown or
    // hidden by it.
    void mnuTempPanelClick(bool checked);
    // "Окно отложенных заданий": shown, not modal.
    void JobsMenuItemClick();
    // "Проверка обновлений программы" and "Новости о программе...": the
    // what's-new window shown when hidden and hidden when shown.
    void WebNewsClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowNewsWindow();
    void KeepFloatingPanelOnTop(QWidget* window);

    TForm1& m_form;
    QPointer<TTempPanelForm> m_tempPanel;
    QPointer<TJobsForm> m_jobs;
    QPointer<TWEBNewsForm> m_news;
    bool m_panelPlaced = false;
};
