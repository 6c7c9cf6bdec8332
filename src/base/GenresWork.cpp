/*
 * Keeps the lists of genre names and box names, and stores each in its own config section as a
 * Count plus one key per item. Genres are kept in Russian collation order, case-insensitively and
 * without SameText duplicates, both when added and when read back; boxes are read back exactly in
 * their stored order. TLookupTexts puts a set of upper-cased keys in front of AddGenre, so
 * repeated names are turned away without the sorted search. The Init functions start empty lists;
 * the default lists are separate and must be filled in by the caller.
 */
#include "base/GenresWork.h"

#include "base/ConfigClass.h"
#include "base/SettingsKeys.h"
#include "base/Win1251.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace {
void WriteList(TConfig& config, const char* section, const char* itemKey, const QStringList& list) {
    // Reserves room for the items plus the Count key.
    config.ReserveKeys(section, size_t(list.size()) + 1);
    config.WriteInteger(section, QStringLiteral("Count"), int32_t(list.size()));
    // Each item's position is carried by its IndexedKey, not by the order of writing, and ReadList
    // reads the items back by the same keys.
    for (const int i : DecimalOrder(0, int(list.size()) - 1))
        config.WriteString(section, IndexedKey(itemKey, i), list[i]);
}

QStringList ReadList(const TConfig& config, const char* section, const char* itemKey) {
    QStringList names;
    const int32_t count = CfgReadCount(config, section, QStringLiteral("Count"));
    for (int32_t i = 0; i < count; ++i)
        names.append(CfgReadString(config, section, IndexedKey(itemKey, i), QString()));
    return names;
}
} // namespace

void InitGenres(QStringList& genres) {
    genres.clear();
}

void InitBoxes(QStringList& boxes) {
    boxes.clear();
}

void AddGenre(QStringList& genres, const QString& name) {
    // Names are shown to the user in this order, so it follows the Russian
    // alphabet (Ё beside Е), without regard to case.
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    // A list read back in its own order comes in ascending: one comparison
    // with the last name places it.
    if (genres.isEmpty() || collator.compare(genres.constLast(), name) < 0) {
        genres.append(name);
        return;
    }
    // The lower_bound relies on the list being sorted by this collator, which holds while only
    // AddGenre builds it.
    const auto at = std::lower_bound(
        genres.begin(), genres.end(), name,
        [](const QString& item, const QString& key) { return collator.compare(item, key) < 0; });
    // Scans the run of names the collator calls equal and turns the name away only when one of
    // them is the same text. For ["Боевик", "Драма"], adding "драма" finds "Драма" and returns.
    for (auto it = at; it != genres.end() && collator.compare(*it, name) == 0; ++it)
        if (Win1251::SameText(*it, name))
            return;
    // A name that is new but equal under the collator goes in before its equals.
    genres.insert(at, name);
}

void TLookupTexts::Add(const QString& name) {
    // AddGenre's test of "the same name" is Win1251::SameText, equality of
    // these keys.
    QString key = Win1251::UpCase(name);
    // The key set lets a repeated name be turned away without calling AddGenre.
    if (m_keys.contains(key))
        return;
    m_keys.insert(std::move(key));
    AddGenre(m_list, name);
}

QStringList DefaultGenres() {
    return {
        QStringLiteral("Боевик"),       QStringLiteral("Вестерн"),
        QStringLiteral("Вне жанра"),    QStringLiteral("Военный"),
        QStringLiteral("Детектив"),     QStringLiteral("Документальный"),
        QStringLiteral("Драма"),        QStringLiteral("Единоборства"),
        QStringLiteral("Исторический"), QStringLiteral("Катастрофа"),
        QStringLiteral("Комедия"),      QStringLiteral("Мелодрама"),
        QStringLiteral("Мистика"),      QStringLiteral("Музыка"),
        QStringLiteral("Мультфильм"),   QStringLiteral("Мультфильм-кино"),
        QStringLiteral("Пародия"),      QStringLiteral("Порно"),
        QStringLiteral("Приключения"),  QStringLiteral("Триллер"),
        QStringLiteral("Ужасы"),        QStringLiteral("Фантастика"),
        QStringLiteral("Эротика"),
    };
}

// Not in alphabetical order; unlike genres, boxes keep the order they are given, because ReadBoxes
// does not sort them.
QStringList DefaultBoxes() {
    return {
        QStringLiteral("Боевик"),
        QStringLiteral("Вестерн"),
        QStringLiteral("Вне жанра"),
        QStringLiteral("Военный/Исторический"),
        QStringLiteral("Детектив"),
        QStringLiteral("Комедия"),
        QStringLiteral("Мелодрама/Драма"),
        QStringLiteral("Мистика/Ужасы"),
        QStringLiteral("Мультфильм/Мультфильм-кино"),
        QStringLiteral("Приключения"),
        QStringLiteral("Эротика/Порно"),
        QStringLiteral("Триллер"),
        QStringLiteral("Фантастика"),
        QStringLiteral("Музыка"),
        QStringLiteral("Документальный"),
    };
}

void WriteGenres(TConfig& config, const QStringList& genres) {
    WriteList(config, "Genres", "G", genres);
}

void ReadGenres(const TConfig& config, QStringList& genres) {
    // The names are read in full before the list is cleared, then they are sorted and deduplicated
    // again by AddGenre.
    const QStringList names = ReadList(config, "Genres", "G");
    InitGenres(genres);
    for (const QString& name : names)
        AddGenre(genres, name);
}

void WriteBoxes(TConfig& config, const QStringList& boxes) {
    WriteList(config, "Boxes", "B", boxes);
}

void ReadBoxes(const TConfig& config, QStringList& boxes) {
    const QStringList names = ReadList(config, "Boxes", "B");
    InitBoxes(boxes);
    // Stored order is kept: no sorting and no removal of duplicates.
    boxes = names;
}
