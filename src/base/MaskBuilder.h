#pragma once
// The mask builder without its widgets: the fields it offers with their
// value boxes, conditions and key filters, the filtering of typed and pasted
// value text, and the clause each "Добавить" appends to the mask.
#include <QString>
#include <QStringList>
#include <optional>

// What the value box of a field is.
enum class TMaskValueBox {
    Editable,      // typed, keeps the text typed before
    EditableEmpty, // typed, emptied when the field is chosen
    Date,          // the date picker
    PickList,      // a list to pick from
};

// Where the values of a pick list come from.
enum class TMaskValues {
    None,
    Genres,
    Qualities,
    Translations,
    Fixed,               // Values below
    FriendsInCollection, // "в коллекции", then the friends' names
    Friends,
    MediaTypes,
};

// The characters a value box lets through.
enum class TMaskKeys { Any, Digits, Time, Date, Resolution, Hex };

struct TMaskField {
    QString Label;
    TMaskValueBox Box = TMaskValueBox::Editable;
    TMaskValues Source = TMaskValues::None;
    QStringList Values;         // for Fixed
    bool PickFirst = false;     // the first value is picked when the field is chosen
    bool EqualOnly = false;     // "=" the only condition, selected; the value box takes the focus
    bool TwoConditions = false; // "=" and "<>"
    TMaskKeys Keys = TMaskKeys::Any;

    // The keyword of the filter language: the label upper-cased, blanks as "_".
    QString Keyword() const;
    QStringList Conditions() const;
};

// The 32 fields in the order the field picker lists them.
const std::vector<TMaskField>& MaskFields();

// The character a key press of Ch gives in a value box with Keys, or none
// when the key is discarded. Backspace is "\b". Enter and Esc are the
// dialog's and never reach the filter.
std::optional<QChar> FilterMaskKey(TMaskKeys keys, QChar ch);
// Text pasted or set in a value box, filtered character by character.
QString FilterMaskText(TMaskKeys keys, const QString& text);

// The connectives in the picker's order, and what each appends.
QStringList MaskConnectives(); // "и", "или", "не", "нет действия"
QString ConnectiveText(const QString& connective);

// The mask after adding a clause: Keyword + Condition + "[" + Value + "]" +
// the connective's text. A mask that ends in a clause without a connective
// first gets " and ", so the two clauses stay separate operands.
QString AppendMaskClause(const QString& mask, const QString& keyword, const QString& condition,
                         const QString& value, const QString& connective);

// Whether a value can stand inside a clause ("]" would end it early).
bool MaskValueAllowed(const QString& value);
