/*
 * Builds a fixed-size modal dialog for choosing two different open bases to compare, with a tick
 * for comparing by second names. Each showing refills the source list from BaseCaptions and leaves
 * the target list empty and disabled. Choosing a source fills the target with every other base,
 * and OK turns on only once both lists have a choice. Item data carry each base's position in the
 * captions list, so SourceIndex and DestIndex stay right even though the target list skips the
 * source. Esc on any control clicks Cancel through the event filter.
 */
#include "settings/BaseCompare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

// CustomizeWindowHint limits the title bar to the hints listed, so it has the system menu and
// close button but no minimise or maximise buttons.
TBaseCompareForm::TBaseCompareForm(QWidget* mainForm)
    : QDialog(mainForm, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("BaseCompareForm"));
    setWindowTitle(QStringLiteral("Сравнение коллекций фильмов"));
    setModal(true);
    // The two columns start at x 8 and 314 and are 300 wide, so 314 + 300 = 614 leaves the same
    // 8-pixel margin on the right of the 622-pixel width.
    setFixedSize(622, 89);

    m_label1 = new QLabel(QStringLiteral("Исходная база : "), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setGeometry(8, 2, 300, 16);
    m_source = new QComboBox(this);
    m_source->setObjectName(QStringLiteral("SourceCombo"));
    m_source->setGeometry(8, 18, 300, 22);
    m_label2 = new QLabel(QStringLiteral("База для сравнения : "), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setGeometry(314, 2, 300, 16);
    m_dest = new QComboBox(this);
    m_dest->setObjectName(QStringLiteral("DestCombo"));
    m_dest->setGeometry(314, 18, 300, 22);
    m_checkBox2 = new QCheckBox(QStringLiteral("Сравнение по вторым именам"), this);
    m_checkBox2->setObjectName(QStringLiteral("CheckBox2"));
    m_checkBox2->adjustSize();
    // adjustSize first gives the tick its natural width, which then centres it: a width of 200
    // puts it at (622 - 200) / 2 = 211.
    m_checkBox2->setGeometry((622 - m_checkBox2->width()) / 2, 42, m_checkBox2->width(), 18);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OkBtn"));
    m_ok->setGeometry(8, 63, 300, 22);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setGeometry(314, 63, 300, 22);
    // With autoDefault off, focus does not make either button the default that Return presses.
    for (QPushButton* button : {m_ok, m_cancel})
        button->setAutoDefault(false);

    // activated fires only on a user's choice, not on the setCurrentIndex calls below, so those
    // resets do not re-enter the handlers.
    connect(m_source, &QComboBox::activated, this, &TBaseCompareForm::SourceComboChange);
    connect(m_dest, &QComboBox::activated, this, &TBaseCompareForm::DestComboChange);
    connect(m_ok, &QPushButton::clicked, this, &TBaseCompareForm::OkBtnClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_source, m_dest, m_checkBox2, m_ok, m_cancel})
        w->installEventFilter(this);
}

TBaseCompareForm::~TBaseCompareForm() = default;

void TBaseCompareForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs after the base showEvent so the dialog's size is known when it is centred on the main
    // window.
    if (QWidget* main = parentWidget())
        move(main->frameGeometry().center() - rect().center());
    // Rebuilding here picks up bases opened or closed since the last showing.
    FormActivate();
}

void TBaseCompareForm::FormActivate() {
    m_source->clear();
    m_dest->clear();
    // An unset BaseCaptions gives empty lists instead of calling an empty std::function, which
    // would throw.
    const QStringList captions = BaseCaptions ? BaseCaptions() : QStringList();
    for (int i = 0; i < captions.size(); ++i)
        m_source->addItem(captions[i], i);
    // No source is chosen at first, so the target list and OK stay off until the user picks one.
    m_source->setCurrentIndex(-1);
    m_dest->setEnabled(false);
    m_ok->setEnabled(false);
}

void TBaseCompareForm::SourceComboChange() {
    if (m_source->currentIndex() < 0)
        return;
    const int chosen = m_source->currentData().toInt();
    m_dest->setEnabled(true);
    m_dest->clear();
    const QStringList captions = BaseCaptions ? BaseCaptions() : QStringList();
    // The target list skips the source, so its rows no longer match caption positions. With
    // captions A, B, C and source B, its rows are A (data 0) and C (data 2). OkBtnClick therefore
    // reads currentData, not currentIndex.
    for (int i = 0; i < captions.size(); ++i)
        if (i != chosen)
            m_dest->addItem(captions[i], i);
    m_dest->setCurrentIndex(-1);
    m_ok->setEnabled(false);
    // With two bases there is nothing left to choose.
    if (captions.size() == 2) {
        // A selection made in code emits no activated signal, so OK is turned on here instead of
        // by DestComboChange.
        m_dest->setCurrentIndex(0);
        m_ok->setEnabled(true);
    }
}

void TBaseCompareForm::DestComboChange() {
    if (m_source->currentIndex() >= 0 && m_dest->currentIndex() >= 0)
        m_ok->setEnabled(true);
}

void TBaseCompareForm::OkBtnClick() {
    // Without both choices the dialog stays open, and SourceIndex and DestIndex keep their earlier
    // values.
    if (m_source->currentIndex() < 0 || m_dest->currentIndex() < 0)
        return;
    SourceIndex = m_source->currentData().toInt();
    DestIndex = m_dest->currentData().toInt();
    accept();
}

bool TBaseCompareForm::eventFilter(QObject* watched, QEvent* event) {
    // Esc on any control cancels.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_cancel->click();
        // Returning true keeps the control from handling Esc itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
