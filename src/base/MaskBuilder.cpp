/*
 * Builds the table of fields the mask builder offers and the text rules around it. Small helpers
 * (Typed, Text, Date, Pick, Flag) fill a TMaskField for each kind of value box; MaskFields calls
 * them once to build a static list. Each field's Keys decide what FilterMaskKey and FilterMaskText
 * let through. AppendMaskClause joins keyword, condition, bracketed value and connective text onto
 * the mask.
 */
#include "base/MaskBuilder.h"

#include "base/Win1251.h"

namespace {

// A typed box; emptied picks the box that is cleared when the field is chosen. Without EqualOnly
// or TwoConditions it offers all six conditions.
TMaskField Typed(const char* label, TMaskKeys keys, bool emptied = false) {
    TMaskField f;
    f.Label = QString::fromUtf8(label);
    f.Box = emptied ? TMaskValueBox::EditableEmpty : TMaskValueBox::Editable;
    f.Keys = keys;
    return f;
}

// Free text with "=" as its only condition.
TMaskField Text(const char* label) {
    TMaskField f = Typed(label, TMaskKeys::Any);
    f.EqualOnly = true;
    return f;
}

// The date picker, whose typed keys go through the Date filter; it offers all six conditions.
TMaskField Date(const char* label) {
    TMaskField f;
    f.Label = QString::fromUtf8(label);
    f.Box = TMaskValueBox::Date;
    f.Keys = TMaskKeys::Date;
    return f;
}

// A pick list offering "=" and "<>"; values are used only when the source is Fixed.
TMaskField Pick(const char* label, TMaskValues source, bool pickFirst = false,
                QStringList values = {}) {
    TMaskField f;
    f.Label = QString::fromUtf8(label);
    f.Box = TMaskValueBox::PickList;
    f.Source = source;
    f.Values = std::move(values);
    f.PickFirst = pickFirst;
    f.TwoConditions = true;
    return f;
}

// A Fixed pick list with a single value that is picked at once.
TMaskField Flag(const char* label, const char* value) {
    return Pick(label, TMaskValues::Fixed, true, {QString::fromUtf8(value)});
}

} // namespace

QString TMaskField::Keyword() const {
    return Win1251::UpCase(Label).replace(QLatin1Char(' '), QLatin1Char('_'));
}

QStringList TMaskField::Conditions() const {
    // EqualOnly is checked first, so it wins even over a field that also has TwoConditions set.
    if (EqualOnly)
        return {QStringLiteral("=")};
    if (TwoConditions)
        return {QStringLiteral("="), QStringLiteral("<>")};
    return {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"),
            QStringLiteral("<"), QStringLiteral("=>"), QStringLiteral("<=")};
}

const std::vector<TMaskField>& MaskFields() {
    // The lambda runs once on first call; every later call returns the same list.
    static const std::vector<TMaskField> fields = [] {
        std::vector<TMaskField> f;
        f.push_back(Text("Текст с регистром"));
        f.push_back(Text("Текст без регистра"));
        f.push_back(Date("Дата создания"));
        f.push_back(Typed("Время фильма", TMaskKeys::Time, true));
        f.push_back(Pick("Жанр", TMaskValues::Genres));
        f.push_back(Flag("Новый", "новый"));
        f.push_back(Typed("Номер диска", TMaskKeys::Digits, true));
        f.push_back(Flag("Отметка", "отмечен"));
        f.push_back(Flag("Просмотренный", "просмотрен"));
        f.push_back(Typed("Размер файла", TMaskKeys::Digits, true));
        f.push_back(Typed("Разрешение", TMaskKeys::Resolution, true));
        TMaskField title =
            Pick("Дублирование названия", TMaskValues::Fixed, true,
                 {QStringLiteral("английское название"), QStringLiteral("русское название")});
        // Both flags changed after Pick: the title choice offers "=" only.
        title.TwoConditions = false;
        title.EqualOnly = true;
        f.push_back(title);
        f.push_back(Typed("Количество дисков", TMaskKeys::Digits));
        f.push_back(Text("Точное имя файла"));
        f.push_back(Typed("ID аудио кодека", TMaskKeys::Hex));
        f.push_back(Typed("Количество аудио потоков", TMaskKeys::Digits));
        f.push_back(Typed("Количество аудио каналов", TMaskKeys::Digits));
        f.push_back(Typed("ID видео кодека", TMaskKeys::Hex));
        f.push_back(Typed("Количество видео потоков", TMaskKeys::Digits));
        f.push_back(Typed("Год выпуска", TMaskKeys::Digits));
        f.push_back(Typed("Рейтинг фильма", TMaskKeys::Digits));
        f.push_back(Pick("Качество фильма", TMaskValues::Qualities));
        f.push_back(Pick("Перевод", TMaskValues::Translations));
        f.push_back(Flag("Субтитры", "присутствуют"));
        f.push_back(Flag("Удаленные", "удален"));
        f.push_back(Pick("Отдано", TMaskValues::FriendsInCollection, true));
        f.push_back(Date("Дата отданных"));
        f.push_back(Pick("Заказано", TMaskValues::Friends, true));
        f.push_back(Date("Дата заказанных"));
        f.push_back(Pick("Записать", TMaskValues::Friends, true));
        f.push_back(Date("Дата записываемых"));
        TMaskField media = Pick("Тип носителя", TMaskValues::MediaTypes, true);
        // Cleared after Pick, so the media type list offers all six conditions.
        media.TwoConditions = false;
        f.push_back(media);
        return f;
    }();
    return fields;
}

std::optional<QChar> FilterMaskKey(TMaskKeys keys, QChar ch) {
    const auto digit = [ch] { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); };
    switch (keys) {
    case TMaskKeys::Any:
        return ch;
    case TMaskKeys::Digits:
        if (digit())
            return ch;
        return std::nullopt;
    case TMaskKeys::Time:
        // Letters that share a key with ":" or "." on the Russian layout are turned into that
        // sign, so "1ж30" in a Time box becomes "1:30".
        if (ch == QChar(0x0416) || ch == QChar(0x0436)) // Ж ж: the ":" key
            return QLatin1Char(':');
        if (digit() || ch == QLatin1Char(':'))
            return ch;
        return std::nullopt;
    case TMaskKeys::Date:
        if (ch == QChar(0x044E) || ch == QChar(0x042E)) // ю Ю: the "." key
            return QLatin1Char('.');
        if (digit() || ch == QLatin1Char('.'))
            return ch;
        return std::nullopt;
    case TMaskKeys::Resolution:
        // The resolution reader splits at a lower-case "x" only.
        if (ch == QLatin1Char('x') || ch == QLatin1Char('X') || ch == QChar(0x0427) ||
            ch == QChar(0x0447))
            return QLatin1Char('x');
        if (digit())
            return ch;
        return std::nullopt;
    case TMaskKeys::Hex:
        if (digit() || (ch >= QLatin1Char('A') && ch <= QLatin1Char('F')) ||
            (ch >= QLatin1Char('a') && ch <= QLatin1Char('f')))
            return ch;
        return std::nullopt;
    }
    return std::nullopt;
}

QString FilterMaskText(TMaskKeys keys, const QString& text) {
    QString out;
    out.reserve(text.size());
    // A character the filter rejects is dropped and the rest kept: "12a3" with Digits gives "123";
    // a backspace, which Any lets through, is dropped too.
    for (QChar ch : text)
        if (const std::optional<QChar> c = FilterMaskKey(keys, ch); c && *c != QLatin1Char('\b'))
            out += *c;
    return out;
}

QStringList MaskConnectives() {
    return {QStringLiteral("и"), QStringLiteral("или"), QStringLiteral("не"),
            QStringLiteral("нет действия")};
}

QString ConnectiveText(const QString& connective) {
    if (connective == QStringLiteral("и"))
        return QStringLiteral(" and ");
    if (connective == QStringLiteral("или"))
        return QStringLiteral(" or ");
    // "not" stands only where an operand is expected: the next clause is
    // the negated one.
    if (connective == QStringLiteral("не"))
        return QStringLiteral(" and not ");
    // "нет действия" and any unknown text add nothing, so the clause ends bare and the next append
    // joins with " and ".
    return {};
}

QString AppendMaskClause(const QString& mask, const QString& keyword, const QString& condition,
                         const QString& value, const QString& connective) {
    QString result = mask;
    qsizetype end = mask.size();
    // Trailing blanks are measured only to look at the last real character; they are cut only when
    // an " and " follows.
    while (end > 0 && mask[end - 1].isSpace())
        --end;
    // A clause or group just closed: the new clause is a second operand.
    if (end > 0 && (mask[end - 1] == QLatin1Char(']') || mask[end - 1] == QLatin1Char(')')))
        result = mask.left(end) + QStringLiteral(" and ");
    // Example: mask "A=[1]  " with keyword "B", condition "<>", value "2" and connective "или"
    // gives "A=[1] and B<>[2] or ".
    return result + keyword + condition + QLatin1Char('[') + value + QLatin1Char(']') +
           ConnectiveText(connective);
}

bool MaskValueAllowed(const QString& value) {
    // Only "]" is refused; a "[" inside a value does not end the clause.
    return !value.contains(QLatin1Char(']'));
}
