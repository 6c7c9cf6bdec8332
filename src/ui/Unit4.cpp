/*
 * Offers a modal choice of the base that films are sent to. Each time it is shown, it centres on
 * its owner and rebuilds the list: a "create new base" entry carrying NewBaseTarget, then every
 * Targets caption with its index, titled from ActiveCaption. OK stays disabled until the user
 * picks an entry, whose data then lands in SendTarget. Escape on the combo or buttons clicks
 * Cancel.
 */
#include "ui/Unit4.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

// With CustomizeWindowHint, only a title, a system menu and a close button appear; the size is
// fixed.
TSelectSendForm::TSelectSendForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("SelectSendForm"));
    setWindowTitle(QStringLiteral("Передача фильмов"));
    setModal(true);
    setFixedSize(562, 67);
    m_label = new QLabel(QStringLiteral("В какую базу : "), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setGeometry(8, 12, 90, 16);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("ComboBox1"));
    m_combo->setGeometry(100, 8, 454, 22);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Button1"));
    m_ok->setGeometry(360, 38, 94, 24);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("Button2"));
    m_cancel->setGeometry(460, 38, 94, 24);
    // Neither button becomes the dialog's default when it takes focus.
    for (QPushButton* button : {m_ok, m_cancel})
        button->setAutoDefault(false);
    // activated fires only on a user choice, not on the setCurrentIndex(-1) in FormActivate.
    connect(m_combo, &QComboBox::activated, this, &TSelectSendForm::ComboBox1Change);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget* w : std::initializer_list<QWidget*>{m_combo, m_ok, m_cancel})
        w->installEventFilter(this);
}

TSelectSendForm::~TSelectSendForm() = default;

void TSelectSendForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
    FormActivate();
}

void TSelectSendForm::FormActivate() {
    setWindowTitle(QStringLiteral("Передача из базы ") + ActiveCaption);
    m_combo->clear();
    m_combo->addItem(QStringLiteral("- Создать новую базу -"), NewBaseTarget);
    for (const auto& [caption, index] : Targets)
        m_combo->addItem(caption, index);
    // Nothing is preselected, so OK requires an explicit pick on every showing.
    m_combo->setCurrentIndex(-1);
    m_ok->setEnabled(false);
}

void TSelectSendForm::ComboBox1Change() {
    m_ok->setEnabled(false);
    if (m_combo->currentIndex() < 0)
        return;
    SendTarget = m_combo->currentData().toInt();
    m_ok->setEnabled(true);
}

// Escape is consumed and turned into a Cancel click, which rejects the dialog.
bool TSelectSendForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_cancel->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
