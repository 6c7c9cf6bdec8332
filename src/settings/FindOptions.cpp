/*
 * Builds a search mask one clause at a time: the user picks a field from MaskFields(), one of that
 * field's Conditions(), a value and a connective, and Button1Click passes them to
 * AppendMaskClause, which rewrites the mask text in m_edit1. Run fetches the one form of the
 * owner's top window through Of, gives it the base for the length of one modal exec, and copies
 * m_edit1 back only on OK. ComboBox1Change reshapes the value box for each field: a pick list
 * filled by PickValues, a date editor whose date is mirrored into the value text, or a typed line
 * whose text m_typed carries to the next typed field. Every key press passes through eventFilter,
 * which filters value keys through FilterMaskKey and sends Enter and Esc to Add, OK or Cancel
 * depending on the widget.
 */
#include "settings/FindOptions.h"

#include "base/FilmClass.h"
#include "base/gui/WidgetPrompts.h"
#include "ui/Unit2.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used both as the date editor's display format and for the text put into the value box, so the
// clause gets the date exactly as shown: day, month and four-digit year separated by dots.
const QString DateFormat = QStringLiteral("dd.MM.yyyy");
// setCurrentText on a non-editable combo box selects an item only when one matches exactly, so
// this text must be one of the entries of MaskConnectives().
const QString NoConnective = QStringLiteral("нет действия");

// Auto-default is off so that QDialog's own Enter handling presses none of these buttons; Enter is
// routed in eventFilter instead.
QPushButton* MakeButton(const char* name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// With NoInsert, pressing Enter in an editable picker does not add the typed text as a new item.
QComboBox* MakePicker(const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// Covers both the main Return key and the keypad Enter key.
bool IsEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

TFindOptionsForm::TFindOptionsForm(QWidget* parent, TPrompts* prompts)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_prompts(prompts), m_mediaTypes(TEditFilmDlg::MediaTypeNames()) {
    setObjectName(QStringLiteral("FindOptionsForm"));
    setWindowTitle(QStringLiteral("Настройка поиска"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* maskRow = new QHBoxLayout;
    maskRow->addWidget(new QLabel(QStringLiteral("Маска поиска : "), this));
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    maskRow->addWidget(m_edit1, 1);
    layout->addLayout(maskRow);

    auto* grid = new QGridLayout;
    m_field = MakePicker("ComboBox1", this);
    for (const TMaskField& f : MaskFields())
        m_field->addItem(f.Label);
    // No field is selected at first, so the condition and value pickers stay empty until the user
    // picks one.
    m_field->setCurrentIndex(-1);
    m_field->setMaxVisibleItems(16);
    m_condition = MakePicker("ComboBox2", this);
    m_value = MakePicker("ComboBox3", this);
    // Shares the grid cell of m_value (see the second addWidget below) and is shown in its place
    // only for date fields.
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setObjectName(QStringLiteral("DateEdit1"));
    m_date->setDisplayFormat(DateFormat);
    m_date->setCalendarPopup(true);
    m_date->hide();
    m_connective = MakePicker("ComboBox4", this);
    m_connective->addItems(MaskConnectives());
    m_connective->setCurrentText(NoConnective);

    // Stretch factors split the width in 4:1:4:2 parts, so out of 11 parts the field and value
    // pickers take 4 each. The labels are UTF-8 literals, hence fromUtf8.
    const struct {
        const char* Label;
        QWidget* Box;
        int Stretch;
    } columns[] = {{"Где : ", m_field, 4},
                   {"Условие : ", m_condition, 1},
                   {"Что : ", m_value, 4},
                   {"Дальше : ", m_connective, 2}};
    for (int c = 0; c < 4; ++c) {
        grid->addWidget(new QLabel(QString::fromUtf8(columns[c].Label), this), 0, c);
        grid->addWidget(columns[c].Box, 1, c);
        grid->setColumnStretch(c, columns[c].Stretch);
    }
    grid->addWidget(m_date, 1, 2);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    m_add = MakeButton("Button1", QStringLiteral("Добавить"), this);
    m_clear = MakeButton("Button4", QStringLiteral("Очистить"), this);
    m_ok = MakeButton("Button2", QStringLiteral("OK"), this);
    m_cancel = MakeButton("Button3", QStringLiteral("Отмена"), this);
    buttons->addWidget(m_add);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    // m_value starts non-editable, so this call really switches it, installing the filter and
    // connection on its new line edit; m_holdsTyped starts true to match.
    SetValueEditable(true);
    // The filter is installed on every control so that eventFilter sees each key press before the
    // widget acts on it.
    for (QWidget* w : {static_cast<QWidget*>(m_edit1), static_cast<QWidget*>(m_field),
                       static_cast<QWidget*>(m_condition), static_cast<QWidget*>(m_connective),
                       static_cast<QWidget*>(m_value), static_cast<QWidget*>(m_date),
                       static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_clear),
                       static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_cancel)})
        w->installEventFilter(this);
    // The date's own editor sees the keys first.
    if (QLineEdit* dateText = m_date->findChild<QLineEdit*>())
        dateText->installEventFilter(this);

    // activated is emitted only on a user's choice, so the setCurrentIndex(-1) above does not run
    // ComboBox1Change.
    connect(m_field, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(m_date, &QDateEdit::dateChanged, this, [this] { DateEdit1Change(); });
    connect(m_add, &QPushButton::clicked, this, &TFindOptionsForm::Button1Click);
    connect(m_clear, &QPushButton::clicked, this, &TFindOptionsForm::Button4Click);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Fixes the width at 640 and takes the height the layout asks for.
    resize(640, sizeHint().height());
}

TFindOptionsForm::~TFindOptionsForm() = default;

// window() gives a widget's top-level window; while that window still has a parent (a dialog over
// a main window), the walk steps to the parent's window until it reaches a parentless one. An
// existing form is found as a direct child with this object name and keeps the prompts it was made
// with, so prompts only matter for a new form. With no owner, a new parentless form is made on
// each call.
TFindOptionsForm& TFindOptionsForm::Of(QWidget* owner, TPrompts* prompts) {
    QWidget* top = owner ? owner->window() : nullptr;
    // A dialog's builder belongs to the main window the dialog belongs to.
    while (top && top->parentWidget())
        top = top->parentWidget()->window();
    if (top)
        if (auto* form = top->findChild<TFindOptionsForm*>(QStringLiteral("FindOptionsForm"),
                                                           Qt::FindDirectChildrenOnly))
            return *form;
    return *new TFindOptionsForm(top, prompts);
}

// The base is set only around exec, so PickValues has its lists while the dialog runs and the form
// holds no base afterwards; expression is written only on acceptance.
bool TFindOptionsForm::Run(QWidget* owner, TFilmClass* base, QString& expression,
                           TPrompts* prompts) {
    TFindOptionsForm& form = Of(owner, prompts);
    form.SetBase(base);
    form.Edit1()->setText(expression);
    const bool ok = form.exec() == QDialog::Accepted;
    form.SetBase(nullptr);
    if (ok)
        expression = form.Edit1()->text();
    return ok;
}

// The field picker was filled from MaskFields() in the same order, so its index is an index into
// that vector; -1 (nothing picked) or an index out of range gives null.
const TMaskField* TFindOptionsForm::Field() const {
    const int i = m_field->currentIndex();
    const std::vector<TMaskField>& fields = MaskFields();
    return i >= 0 && i < int(fields.size()) ? &fields[size_t(i)] : nullptr;
}

QWidget* TFindOptionsForm::ValueBox() const {
    // isVisibleTo(this) rather than isVisible, so the answer holds even before the dialog itself
    // is shown.
    if (m_date->isVisibleTo(const_cast<TFindOptionsForm*>(this)))
        return m_date;
    // A non-editable pick list has no line edit, so the combo box itself is the value box.
    if (m_value->lineEdit())
        return m_value->lineEdit();
    return m_value;
}

// Qt deletes the line edit when editing is switched off and makes a new one when it is switched
// on, so the filter and connection are set up again each time; the early return keeps them from
// being doubled on the same line edit.
void TFindOptionsForm::SetValueEditable(bool editable) {
    if (m_value->isEditable() == editable)
        return;
    m_value->setEditable(editable);
    if (!editable)
        return;
    QLineEdit* edit = m_value->lineEdit();
    edit->installEventFilter(this);
    // Without a completer, typing in the value box is not completed from earlier pick-list items.
    m_value->setCompleter(nullptr);
    connect(edit, &QLineEdit::textEdited, this, &TFindOptionsForm::FilterPastedText);
}

// Lists from the base read m_base, so callers must have a base set; ComboBox1Change checks this
// before calling. FriendsInCollection adds its extra entry first, then falls through to the
// friends' names.
QStringList TFindOptionsForm::PickValues(const TMaskField& field) const {
    QStringList values;
    switch (field.Source) {
    case TMaskValues::None:
        break;
    case TMaskValues::Genres:
        values = m_base->Genres;
        break;
    case TMaskValues::Qualities:
        values = m_base->Qualities;
        break;
    case TMaskValues::Translations:
        values = m_base->Translations;
        break;
    case TMaskValues::Fixed:
        values = field.Values;
        break;
    case TMaskValues::FriendsInCollection:
        values << QStringLiteral("в коллекции");
        [[fallthrough]];
    case TMaskValues::Friends:
        for (const TOneFriend& f : m_base->Friends)
            values << f.Name;
        break;
    case TMaskValues::MediaTypes:
        values = m_mediaTypes;
        break;
    }
    return values;
}

// m_typed is saved only while the box held typed text, so a picked value or a date never becomes
// the text a typed field restores. Example: type "abc" for a text field, pick a list field, then
// another text field, and "abc" comes back; a field whose box is EditableEmpty starts blank and
// forgets it.
void TFindOptionsForm::ComboBox1Change() {
    const TMaskField* field = Field();
    if (!m_base || !field)
        return;
    const bool date = field->Box == TMaskValueBox::Date;
    const bool pick = field->Box == TMaskValueBox::PickList;
    // The text of a typed value box is what the next typed field keeps.
    if (m_holdsTyped)
        m_typed = m_value->currentText();
    m_holdsTyped = !date && !pick;
    {
        // Signals of m_value are held back while its editability, items and text are rebuilt.
        const QSignalBlocker block(m_value);
        SetValueEditable(!pick);
        m_value->clear();
        if (pick) {
            m_value->addItems(PickValues(*field));
            // With PickFirst and at least one item the first value is preselected; otherwise
            // nothing is, and the user must choose.
            m_value->setCurrentIndex(field->PickFirst && m_value->count() > 0 ? 0 : -1);
        } else if (date) {
            // A date field keeps the hidden value box holding the date as text, because
            // Button1Click reads the clause value from m_value.
            m_value->setEditText(m_date->date().toString(DateFormat));
        } else {
            if (field->Box == TMaskValueBox::EditableEmpty)
                m_typed.clear();
            m_value->setEditText(m_typed);
        }
    }
    m_value->setVisible(!date);
    m_date->setVisible(date);

    m_condition->clear();
    m_condition->addItems(field->Conditions());
    // An EqualOnly field gets its first condition preselected and the focus moves to the value
    // box; otherwise no condition is chosen and Button1Click does nothing until the user picks
    // one.
    m_condition->setCurrentIndex(field->EqualOnly ? 0 : -1);
    if (field->EqualOnly)
        ValueBox()->setFocus(Qt::OtherFocusReason);
}

// Keeps the hidden value text in step with the date the user sets.
void TFindOptionsForm::DateEdit1Change() {
    m_value->setEditText(m_date->date().toString(DateFormat));
}

// A clause needs a field, a condition and a non-empty value; any missing part makes the click do
// nothing, without a message.
void TFindOptionsForm::Button1Click() {
    const TMaskField* field = Field();
    if (!field || m_condition->currentIndex() < 0)
        return;
    const QString value = m_value->currentText();
    if (value.isEmpty())
        return;
    if (!MaskValueAllowed(value)) {
        const QString why = QStringLiteral("Значение не может содержать символ \"]\": в "
                                           "выражении фильтра он заканчивает искомое значение.");
        // Uses the given prompts when there are any, otherwise a TWidgetPrompts made on this
        // dialog for this one message.
        if (m_prompts) {
            m_prompts->MessageDlg(why, TMsgDlgType::Warning, mbOK);
        } else {
            TWidgetPrompts prompts(this);
            prompts.MessageDlg(why, TMsgDlgType::Warning, mbOK);
        }
        return;
    }
    m_edit1->setText(AppendMaskClause(m_edit1->text(), field->Keyword(), m_condition->currentText(),
                                      value, m_connective->currentText()));
    // The connective is reset after each clause, while field, condition and value keep their
    // choices for the next one.
    m_connective->setCurrentText(NoConnective);
}

void TFindOptionsForm::Button4Click() {
    m_edit1->clear();
}

// Runs at every showing, so the mask line gets the focus and the connective starts at NoConnective
// even though the form is kept between runs.
void TFindOptionsForm::FormActivate() {
    m_edit1->setFocus(Qt::OtherFocusReason);
    m_connective->setCurrentText(NoConnective);
}

void TFindOptionsForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* main = parentWidget())
        move(main->frameGeometry().center() - rect().center());
    FormActivate();
}

// Runs on each user edit, a paste included, and strips characters the field's Keys do not allow.
// The cursor moves back by the number removed: "a1b" with the cursor at 3, filtered to "ab",
// leaves the cursor at 2, and it never goes below 0. m_typed takes the final text in every case.
void TFindOptionsForm::FilterPastedText(const QString& text) {
    const TMaskField* field = Field();
    QLineEdit* edit = m_value->lineEdit();
    if (!edit)
        return;
    if (field && field->Box != TMaskValueBox::PickList && field->Box != TMaskValueBox::Date) {
        const QString filtered = FilterMaskText(field->Keys, text);
        if (filtered != text) {
            const int cursor = edit->cursorPosition() - int(text.size() - filtered.size());
            edit->setText(filtered);
            edit->setCursorPosition(std::max(cursor, 0));
        }
    }
    m_typed = edit->text();
}

// In the value box Enter adds the clause rather than accepting the dialog. Ctrl and Meta
// combinations pass untouched so that copy and paste work. Backspace becomes '\b' so FilterMaskKey
// can rule on it, and only the first character of a key's text is checked. A pick list accepts any
// key; no result swallows the key, the same character lets it through.
bool TFindOptionsForm::ValueKeyPress(QObject* watched, QKeyEvent* event) {
    if (IsEnter(event)) {
        m_add->click();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        m_cancel->click();
        return true;
    }
    const TMaskField* field = Field();
    if (!field || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    QChar ch;
    if (event->key() == Qt::Key_Backspace)
        ch = QLatin1Char('\b');
    else if (!event->text().isEmpty())
        ch = event->text().front();
    else
        return false;
    const TMaskKeys keys = field->Box == TMaskValueBox::PickList ? TMaskKeys::Any : field->Keys;
    const std::optional<QChar> result = FilterMaskKey(keys, ch);
    if (!result)
        return true;
    if (*result == ch)
        return false;
    // A key that stands for another character types that one.
    QKeyEvent typed(QEvent::KeyPress, int(result->toUpper().unicode()), Qt::NoModifier,
                    QString(*result));
    QCoreApplication::sendEvent(watched, &typed);
    return true;
}

// The value box counts as the combo, its line edit, the date editor and any child of the date
// editor; qobject_cast gives null for a non-widget, and isAncestorOf(nullptr) is false. Enter on
// the mask, field, condition or connective accepts through OK.
bool TFindOptionsForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool valueBox = watched == m_value || watched == m_value->lineEdit() ||
                          watched == m_date ||
                          (m_date->isAncestorOf(qobject_cast<QWidget*>(watched)));
    if (valueBox)
        return ValueKeyPress(watched, key);
    if (watched == m_edit1 || watched == m_field || watched == m_condition ||
        watched == m_connective) {
        if (IsEnter(key)) {
            m_ok->click();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            m_cancel->click();
            return true;
        }
        return false;
    }
    // On the buttons Esc cancels; Enter presses the focused button.
    if (key->key() == Qt::Key_Escape) {
        m_cancel->click();
        return true;
    }
    // Enter on a button is left to Qt, which presses the focused button.
    return QDialog::eventFilter(watched, event);
}
