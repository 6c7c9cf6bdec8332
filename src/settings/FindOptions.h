#pragma once
// The mask builder "Настройка поиска": the user picks a field, a condition,
// a value and a connective, and each "Добавить" appends one clause to the
// mask. Made once per main window and kept, so its pickers keep their last
// state; the connective picker starts at "нет действия" at every showing.
#include "base/MaskBuilder.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TFilmClass;
class TPrompts;

class TFindOptionsForm : public QDialog {
    Q_OBJECT
public:
    // Prompts (not owned) say why a value is refused; null gives message boxes.
    explicit TFindOptionsForm(QWidget* parent = nullptr, TPrompts* prompts = nullptr);
    ~TFindOptionsForm() override;

    // The base whose lists (genres, qualities, translations, friends) the
    // value picker offers; null leaves the field picker without effect.
    void SetBase(TFilmClass* base) { m_base = base; }
    // The media-type names of the film edit dialog.
    void SetMediaTypes(const QStringList& names) { m_mediaTypes = names; }

    QLineEdit* Edit1() const { return m_edit1; }
    QComboBox* ComboBox1() const { return m_field; }
    QComboBox* ComboBox2() const { return m_condition; }
    QComboBox* ComboBox3() const { return m_value; }
    QComboBox* ComboBox4() const { return m_connective; }
    QDateEdit* DateEdit1() const { return m_date; }
    QPushButton* Button1() const { return m_add; }
    // The value box the user types into (the date picker for dates).
    QWidget* ValueBox() const;

    void ComboBox1Change();
    void Button1Click();
    void Button4Click();
    void FormActivate();

    // The one builder of the window Owner belongs to, made at its first use.
    static TFindOptionsForm& Of(QWidget* owner, TPrompts* prompts = nullptr);
    // Shows the builder modally over Expression; on OK Expression takes the
    // mask and the result is true.
    static bool Run(QWidget* owner, TFilmClass* base, QString& expression,
                    TPrompts* prompts = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const TMaskField* Field() const;
    void SetValueEditable(bool editable);
    void DateEdit1Change();
    bool ValueKeyPress(QObject* watched, class QKeyEvent* event);
    void FilterPastedText(const QString& text);
    QStringList PickValues(const TMaskField& field) const;

    TFilmClass* m_base = nullptr;
    TPrompts* m_prompts;
    QStringList m_mediaTypes;
    QString m_typed;          // the text last typed into an editable value box
    bool m_holdsTyped = true; // the value box shows typed text (not a pick or a date)

    QLineEdit* m_edit1;
    QComboBox* m_field;
    QComboBox* m_condition;
    QComboBox* m_value;
    QDateEdit* m_date;
    QComboBox* m_connective;
    QPushButton* m_add;
    QPushButton* m_clear;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
