#pragma once
// The comparison dialog: which two open bases to compare, and whether by
// their second titles. It lives as long as the main window, so the tick
// stays for the next comparison; the lists are rebuilt at every showing.
#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class TBaseCompareForm : public QDialog {
    Q_OBJECT
public:
    explicit TBaseCompareForm(QWidget* mainForm = nullptr);
    ~TBaseCompareForm() override;

    // The captions of the open bases in list order (set by the owner).
    std::function<QStringList()> BaseCaptions;

    // The indexes of the two chosen bases, set by OK.
    int32_t SourceIndex = -1;
    int32_t DestIndex = -1;

    QComboBox* SourceCombo() const { return m_source; }
    QComboBox* DestCombo() const { return m_dest; }
    QCheckBox* CheckBox2() const { return m_checkBox2; }
    QPushButton* OkBtn() const { return m_ok; }
    QPushButton* CancelBtn() const { return m_cancel; }

    void FormActivate();
    void SourceComboChange();
    void DestComboChange();
    void OkBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_label1;
    QLabel* m_label2;
    QComboBox* m_source;
    QComboBox* m_dest;
    QCheckBox* m_checkBox2;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
