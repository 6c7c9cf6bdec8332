/*
 * Shows a one-line search prompt laid out in a fixed 434 by 22 strip: a frameless line edit and a
 * flat button that calls accept. accept asks TextSearchRefusal about the text and, when it gives a
 * reason, shows it and stays open instead of closing. Key presses on the edit pass through
 * eventFilter to Edit1KeyPress, where Enter presses the button and Esc rejects.
 */
#include "settings/FindText.h"

#include "base/FilmActions.h"
#include "base/gui/WidgetPrompts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TFindTextForm::TFindTextForm(QWidget* mainForm, TPrompts* prompts)
    : QDialog(mainForm, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_prompts(prompts) {
    setObjectName(QStringLiteral("FindTextForm"));
    setWindowTitle(QStringLiteral("Поиск текста по базе (без учета регистра)"));
    setModal(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setFrame(false);
    // 361 plus the button's 434 - 361 = 73 fill the 434-wide dialog exactly, with zero margins and
    // spacing.
    m_edit1->setFixedSize(361, 22);
    m_edit1->installEventFilter(this);
    layout->addWidget(m_edit1);
    m_button1 = new QPushButton(QStringLiteral("Искать"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button1->setFlat(true);
    // Auto-default is off; Enter is handled by Edit1KeyPress instead.
    m_button1->setAutoDefault(false);
    m_button1->setFixedSize(434 - 361, 22);
    connect(m_button1, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(m_button1);
    setFixedSize(434, 22);
}

TFindTextForm::~TFindTextForm() = default;

void TFindTextForm::accept() {
    // An empty reason means the text is accepted.
    const QString why = TextSearchRefusal(m_edit1->text());
    if (!why.isEmpty()) {
        if (m_prompts) {
            m_prompts->MessageDlg(why, TMsgDlgType::Warning, mbOK);
        } else {
            TWidgetPrompts prompts(this);
            prompts.MessageDlg(why, TMsgDlgType::Warning, mbOK);
        }
        m_edit1->setFocus();
        return;
    }
    QDialog::accept();
}

void TFindTextForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the main window.
    if (QWidget* main = parentWidget())
        move(main->frameGeometry().center() - rect().center());
    FormActivate();
}

void TFindTextForm::FormActivate() {
    // Typing replaces the last search text.
    m_edit1->setFocus();
    m_edit1->selectAll();
}

bool TFindTextForm::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the edit are looked at; any key Edit1KeyPress does not handle goes on to
    // QDialog.
    if (watched == m_edit1 && event->type() == QEvent::KeyPress &&
        Edit1KeyPress(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TFindTextForm::Edit1KeyPress(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_button1->click();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        return false;
    }
}
