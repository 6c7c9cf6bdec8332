#pragma once
// The main window's commands on pairs of bases (the comparison and the film
// transfer mode) and its small windows (the about box and the time
// calculator). The windows are made on first use and live as long as the
// main window, so what they hold stays for the next use.
#include <QObject>
#include <QPointer>
#include <functional>

class TAboutBox;
class TBaseCompareForm;
class TForm1;
class TSelectSendForm;
class TTimeCalcForm;

class TTransferCommands : public QObject {
    Q_OBJECT
public:
    explicit TTransferCommands(TForm1& form);

    TBaseCompareForm& CompareForm();
    TSelectSendForm& SelectSendForm();
    TAboutBox& AboutBox();
    TTimeCalcForm& TimeCalcForm();

    // How the modal dialogs run (tests answer them); true for OK.
    std::function<bool(TBaseCompareForm&)> ExecCompare;
    std::function<bool(TSelectSendForm&)> ExecSelectSend;
    std::function<void(TAboutBox&)> ExecAbout;

    // A comparison is running; the main window's close waits for its end.
    bool Comparing = false;
    bool CloseWaiting = false;

private:
    TForm1& m_form;
    QPointer<TBaseCompareForm> m_compare;
    QPointer<TSelectSendForm> m_selectSend;
    QPointer<TAboutBox> m_about;
    QPointer<TTimeCalcForm> m_timeCalc;
};
