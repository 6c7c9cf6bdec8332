#pragma once
// The read-error dialog: tells which part of a film record could not be read
// and lets the user skip the film or stop reading, and writes a diagnostic
// extract of the damaged record for the developer.
#include "base/Host.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

class TInfoRepairForm : public QDialog {
    Q_OBJECT

public:
    explicit TInfoRepairForm(QWidget* parent = nullptr);

    // The damage to show; the part text is set when the dialog activates.
    void SetReport(const TReadErrorReport& report) { m_report = report; }
    // Shows the dialog modally: "skip" or, for any other way of closing, "stop".
    TReadErrorChoice Ask();

    // Picks the extract file (caption, start folder); a save dialog unless a
    // test replaces it. Empty means cancelled.
    std::function<QString(const QString&, const QString&)> ChooseFile;

    QLabel* PartLabel() const { return m_part; }
    QPushButton* SkipButton() const { return m_skip; }
    QPushButton* StopButton() const { return m_stop; }
    QPushButton* RepairButton() const { return m_repair; }
    QPushButton* TechSupportButton() const { return m_techSupport; }

    void FormActivate();
    void TechSupportButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TReadErrorReport m_report;
    QLabel* m_part;
    QPushButton* m_skip;
    QPushButton* m_stop;
    QPushButton* m_repair;
    QPushButton* m_techSupport;
};
