// The hot-key page of the settings dialog: the 17 actions with their
// shortcut words, and the edit that captures a new shortcut.
#include "settings/Unit17.h"

#include "base/FilmClass.h"
#include "base/HotKeyWord.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// The action texts in the order of the hot-key record.
const char* const ActionTexts[17] = {
    "Сделать фильм отмеченным",
    "Удалить фильм(ы)",
    "Добавить фильм",
    "Пометка фильм просмотрен",
    "Пометка новый фильм",
    "Открыть базу",
    "Сохранить базу",
    "Закрыть базу",
    "Калькулятор времени",
    "Поиск в базе",
    "Поиск текста в базе (без учета регистра)",
    "Выделять новые фильмы",
    "Выделять просмотренные фильмы",
    "Показать окно содержаний фильмов",
    "Режим передачи фильмов",
    "Завершить режим передачи фильмов",
    "Передать фильмы",
};

// Each list item holds its action's hot-key word as an int in this role. The list works as the
// editing copy, and StoreHotKeys copies it into the base.
constexpr int WordRole = Qt::UserRole;

} // namespace

QWidget* TSetupForm::MakeHotKeyPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Действие : ")));
    m_actionCombo = new QListWidget;
    m_actionCombo->setObjectName(QStringLiteral("ActionCombo"));
    m_actionCombo->installEventFilter(this);
    layout->addWidget(m_actionCombo, 1);
    layout->addWidget(new QLabel(QStringLiteral("Быстрая клавиша : ")));
    auto* row = new QHBoxLayout;
    m_hotKeyEdit = new QLineEdit;
    m_hotKeyEdit->setObjectName(QStringLiteral("HotKeyEdit"));
    m_hotKeyEdit->installEventFilter(this);
    m_delHotButton = new QPushButton(QStringLiteral("Удалить"));
    m_delHotButton->setObjectName(QStringLiteral("DelHotButton"));
    row->addWidget(m_hotKeyEdit, 1);
    row->addWidget(m_delHotButton);
    layout->addLayout(row);
    connect(m_actionCombo, &QListWidget::currentRowChanged, this, &TSetupForm::ActionComboClick);
    connect(m_actionCombo, &QListWidget::itemDoubleClicked, this,
            [this] { m_hotKeyEdit->setFocus(Qt::OtherFocusReason); });
    connect(m_delHotButton, &QPushButton::clicked, this, &TSetupForm::DelHotButtonClick);
    return page;
}

void TSetupForm::LoadHotKeys() {
    // Signals are blocked so that clearing and refilling do not call ActionComboClick once per
    // row; it is called once at the end instead.
    const QSignalBlocker block(m_actionCombo);
    m_actionCombo->clear();
    for (int i = 0; i < 17; ++i) {
        auto* item = new QListWidgetItem(QString::fromUtf8(ActionTexts[i]), m_actionCombo);
        // Row i holds HotKeys[i], matching the order of ActionTexts.
        item->setData(WordRole, int(m_base->HotKeys[size_t(i)]));
    }
    m_actionCombo->setCurrentRow(0);
    ActionComboClick();
}

void TSetupForm::StoreHotKeys() {
    // If the list does not hold all 17 actions, nothing is stored and HotKeys stays as it was.
    if (m_actionCombo->count() != 17)
        return;
    for (int i = 0; i < 17; ++i)
        m_base->HotKeys[size_t(i)] = uint16_t(m_actionCombo->item(i)->data(WordRole).toInt());
    // The shortcuts are applied only after all 17 words are copied.
    m_base->Host().ApplyShortcuts(m_base->HotKeys);
}

void TSetupForm::ActionComboClick() {
    // With no current row, the edit keeps its text.
    if (const QListWidgetItem* item = m_actionCombo->currentItem())
        m_hotKeyEdit->setText(HotKeyText(uint16_t(item->data(WordRole).toInt())));
}

// Returns true when the key was consumed by the capture and false when it should go on to its
// normal handling.
bool TSetupForm::HotKeyEditKeyDown(QKeyEvent* event) {
    QListWidgetItem* item = m_actionCombo->currentItem();
    if (!item)
        return false;
    const THotKeyCapture capture =
        CaptureHotKey(event->key(), event->nativeScanCode(), event->modifiers());
    switch (capture.Kind) {
    case THotKeyCapture::Ignore:
        // The key keeps its own role; the modifiers shown before it go.
        ActionComboClick();
        return false;
    // Preview only shows text; the stored word does not change.
    case THotKeyCapture::Preview:
        m_hotKeyEdit->setText(capture.Text);
        break;
    case THotKeyCapture::Swallow:
        break;
    // Only NewWord changes the item's word; it reaches the base only through StoreHotKeys.
    case THotKeyCapture::NewWord:
        m_hotKeyEdit->setText(capture.Text);
        item->setData(WordRole, int(capture.Word));
        break;
    }
    event->accept();
    return true;
}

void TSetupForm::DelHotButtonClick() {
    m_hotKeyEdit->clear();
    if (QListWidgetItem* item = m_actionCombo->currentItem())
        item->setData(WordRole, 0);
}

// Delete clears the shortcut, Enter moves to the capture edit, and Escape rejects the dialog;
// other keys return false and are not consumed.
bool TSetupForm::ActionComboKeyDown(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Delete:
        DelHotButtonClick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_hotKeyEdit->setFocus(Qt::OtherFocusReason);
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        return false;
    }
}
