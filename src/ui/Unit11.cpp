/*
 * Builds a fixed-size calculator window at fixed pixel positions: a line edit, a 4×4 grid of keys,
 * a load button and a hint label. Button clicks and typed keys both hand the shared m_state and a
 * copy of the field text to the TimeCalc* functions. SetText then writes the result back with the
 * cursor at the end. Keys typed in the field reach Edit1KeyPress through an event filter, and
 * Edit1Change passes every change of the field through TimeFieldFilter. Loading puts the first
 * video stream's duration of a chosen file into the field.
 */
#include "ui/Unit11.h"

#include "base/MediaInfo.h"
#include "base/MyUtils.h"
#include "ui/Prompts.h"

#include <QEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

const QString TTimeCalcForm::MediaFilter = QStringLiteral(
    "Multimedia Files|*.ASF;*.AVI;*.DAT;*.DIVX;*.ENC;*.M1V;*.M2V;*.MOV;*.MPE;*.MPEG;*.QT;*.VOB;"
    "*.WM;*.WMA;*.WMV|All files|*.*");

TTimeCalcForm::TTimeCalcForm(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    // Registers the "transfer" resource set so that the ":/transfer/BACKSPACE" icon below can be
    // found.
    Q_INIT_RESOURCE(transfer);
    setObjectName(QStringLiteral("TimeCalcForm"));
    setWindowTitle(QStringLiteral("Калькулятор"));
    setFixedSize(131, 236);
    ChooseFile = [this] {
        // The dialog remembers no folder.
        return QFileDialog::getOpenFileName(this, QString(), QString(), DialogFilter(MediaFilter));
    };

    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setGeometry(4, 4, 123, 22);
    m_edit1->setAlignment(Qt::AlignRight);
    // Key presses in the field go to eventFilter first, so Edit1KeyPress can take them before the
    // line edit does.
    m_edit1->installEventFilter(this);
    connect(m_edit1, &QLineEdit::textChanged, this, &TTimeCalcForm::Edit1Change);

    // Four columns of keys: 7 8 9 C / 4 5 6 : / 1 2 3 + / 0 backspace = -.
    const char* keys[4][4] = {{"7", "8", "9", "C"},
                              {"4", "5", "6", ":"},
                              {"1", "2", "3", "+"},
                              {"0", "Backspace", "=", "-"}};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const QString name = QString::fromLatin1(keys[row][col]);
            auto* button = new QPushButton(this);
            button->setObjectName(name);
            // Each key is 30×26 on a 31×27 pitch. For "=" (row 3, col 2) the geometry is x = 4 +
            // 2*31 = 66 and y = 30 + 3*27 = 111, so the grid ends at y 137, just above the load
            // button at 140.
            button->setGeometry(4 + col * 31, 30 + row * 27, 30, 26);
            // Clicking a key leaves the focus in the field, so typing carries on after a click.
            button->setFocusPolicy(Qt::NoFocus);
            if (name == QLatin1String("Backspace"))
                button->setIcon(QIcon(QStringLiteral(":/transfer/BACKSPACE")));
            else
                button->setText(name);
            m_buttons.push_back(button);
            connect(button, &QPushButton::clicked, this, [this, name] {
                QString text = m_edit1->text();
                // "Backspace" does not start with a digit, so it falls through to the last branch.
                // The operator codes are 1 for "+" and 2 for "-".
                if (name[0].isDigit())
                    TimeCalcDigit(m_state, text, name[0].digitValue());
                else if (name == QLatin1String("C"))
                    TimeCalcClear(m_state, text);
                else if (name == QLatin1String(":"))
                    TimeCalcColon(text);
                else if (name == QLatin1String("+"))
                    TimeCalcOperator(m_state, text, 1);
                else if (name == QLatin1String("-"))
                    TimeCalcOperator(m_state, text, 2);
                else if (name == QLatin1String("="))
                    TimeCalcEquals(m_state, text);
                else
                    TimeCalcBackspace(text);
                SetText(text);
            });
        }
    auto* load = new QPushButton(QStringLiteral("Ctrl+O из файла"), this);
    // The object name is the caption itself, so Button() finds this button under that text.
    load->setObjectName(QStringLiteral("Ctrl+O из файла"));
    load->setGeometry(4, 140, 123, 24);
    load->setFocusPolicy(Qt::NoFocus);
    m_buttons.push_back(load);
    connect(load, &QPushButton::clicked, this, &TTimeCalcForm::LoadFromFile);

    m_label = new QLabel(QStringLiteral("Калькулятор считает время в формате xH:MM:SS"), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setGeometry(4, 168, 123, 64);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
}

TTimeCalcForm::~TTimeCalcForm() = default;

// A linear search by object name; it returns null when no button matches.
QPushButton* TTimeCalcForm::Button(const QString& name) const {
    for (QPushButton* button : m_buttons)
        if (button->objectName() == name)
            return button;
    return nullptr;
}

void TTimeCalcForm::SetText(const QString& text) {
    m_edit1->setText(text);
    m_edit1->setCursorPosition(int(m_edit1->text().size()));
}

void TTimeCalcForm::Edit1Change() {
    // The setText below emits textChanged again; the flag stops that nested call from filtering a
    // second time.
    if (m_filtering)
        return;
    const QString kept = TimeFieldFilter(m_edit1->text());
    m_filtering = true;
    if (kept != m_edit1->text())
        m_edit1->setText(kept);
    // The cursor is moved to the end even when the filter changed nothing.
    m_edit1->setCursorPosition(int(kept.size()));
    m_filtering = false;
}

void TTimeCalcForm::FormActivate() {
    m_state.EnterCloses = true;
    m_edit1->setCursorPosition(int(m_edit1->text().size()));
}

bool TTimeCalcForm::event(QEvent* event) {
    // m_placed limits the centring to the first show; later shows keep the position the user left.
    if (event->type() == QEvent::Show && !m_placed) {
        // Centred on its owner when first shown; later where the user left it.
        m_placed = true;
        if (QWidget* owner = parentWidget())
            move(owner->frameGeometry().center() - rect().center());
    }
    // On the first show this runs after the centring, so each show or activation sets EnterCloses
    // again.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        FormActivate();
    return QWidget::event(event);
}

void TTimeCalcForm::LoadFromFile() {
    const QString fileName = ChooseFile ? ChooseFile() : QString();
    if (fileName.isEmpty())
        return;
    TMediaInfo info = GetMediaInfo(fileName);
    // The field changes only when the file was read and has a video stream. FreeFileStreams runs
    // in either case.
    if (info.Found && info.FirstVideo)
        SetText(SecondsToTimeStr(info.FirstVideo->Duration));
    FreeFileStreams(info);
}

bool TTimeCalcForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit1 && event->type() == QEvent::KeyPress)
        return Edit1KeyPress(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

bool TTimeCalcForm::Edit1KeyPress(QKeyEvent* event) {
    // Ctrl+O is handled before the key mapping, so it never reaches the field as text.
    if (event->key() == Qt::Key_O && (event->modifiers() & Qt::ControlModifier)) {
        LoadFromFile();
        return true;
    }
    // Keys that edit without typing (arrows, Delete, Home) keep their work.
    QChar key;
    switch (event->key()) {
    case Qt::Key_Escape:
        key = QChar(CalcKeyEscape);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = QChar(CalcKeyEnter);
        break;
    case Qt::Key_Backspace:
        key = QChar(CalcKeyBackspace);
        break;
    default:
        // Keys with no text, or with a control character below a space, are also left to the line
        // edit.
        if (event->text().isEmpty() || event->text()[0].unicode() < 32)
            return false;
        key = event->text()[0];
    }
    QString text = m_edit1->text();
    const TTimeCalcKey result = TimeCalcKey(m_state, text, key);
    // The text is written back only when it changed, which avoids another textChanged and another
    // filter pass.
    if (text != m_edit1->text())
        SetText(text);
    if (result.Close) {
        close();
        return true;
    }
    if (result.LoadFile) {
        LoadFromFile();
        return true;
    }
    // When Pass is false, the key has been consumed by the state logic and the field never sees
    // it.
    if (!result.Pass)
        return true;
    // When TimeCalcKey turns the key into a different character, that character is inserted at the
    // cursor instead of the typed one.
    if (result.Key != key) {
        m_edit1->insert(QString(result.Key));
        return true;
    }
    return false; // the field types it
}
