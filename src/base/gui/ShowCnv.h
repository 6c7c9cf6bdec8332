#pragma once
// The conversion progress window: which base is converted into which
// version, the records read and the overall progress.
#include "base/OldBases.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;

class TShowCnvForm : public QDialog, public TConvertProgress {
    Q_OBJECT

public:
    explicit TShowCnvForm(QWidget* parent = nullptr);

    // TConvertProgress.
    void Show() override;
    void Hide() override;
    void SetBases(int32_t OldVersion, int32_t NewVersion, const QString& SourceName,
                  const QString& NewName) override;
    void SetRange(int Position, int Max) override;
    void SetPosition(int Position) override;
    void SetStatus(const QString& Text) override;
    void SetTotal(int Max) override;
    void SetTotalPosition(int Position) override;
    void ResetTotal() override;
    void ProcessEvents() override;
    void Pause(int Milliseconds) override;

    QLabel* Label1() const { return m_label1; }
    QLabel* Label3() const { return m_label3; }
    QLabel* Label4() const { return m_label4; }
    QLabel* Label5() const { return m_label5; }
    QProgressBar* PB1() const { return m_pb1; }
    QProgressBar* Gauge() const { return m_gauge; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Paints what changed, at most every few tens of milliseconds: the
    // converters report once per film.
    void Repaint(bool now);

    QLabel* m_label1;
    QLabel* m_label3;
    QLabel* m_label4;
    QLabel* m_label5;
    QProgressBar* m_pb1;
    QProgressBar* m_gauge;
    QElapsedTimer m_sincePaint;
};
