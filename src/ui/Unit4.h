#pragma once
// The transfer target dialog: into which base the films of the active base
// go when the transfer mode starts: a new base or one of the open bases the
// owner offers.
#include <QDialog>
#include <QString>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

class TSelectSendForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int32_t NewBaseTarget = -2;

    explicit TSelectSendForm(QWidget* owner = nullptr);
    ~TSelectSendForm() override;

    // What the next showing offers: the active base's caption, and the
    // caption and OpenBases index of every base it may send to.
    QString ActiveCaption;
    std::vector<std::pair<QString, int>> Targets;

    // The object value of the chosen item: -2 for a new base, else an index
    // into OpenBases. Kept until an item is chosen again.
    int32_t SendTarget = 0;

    QComboBox* ComboBox1() const { return m_combo; }
    QPushButton* Button1() const { return m_ok; }
    QPushButton* Button2() const { return m_cancel; }

    void FormActivate();
    void ComboBox1Change();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_label;
    QComboBox* m_combo;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
