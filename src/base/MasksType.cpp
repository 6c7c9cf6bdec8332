/*
 * Builds, saves and reloads the list of saved filter masks. The list is two parallel lists, and
 * AddMask grows both together so entry i of each stays paired. DefaultSearchMasks fills a fresh
 * list. SaveMasks writes a Count key plus indexed keys under section "Masks"; those keys start at
 * 1 while list positions start at 0. LoadMasks clears the target first and reads the same keys
 * back.
 */
#include "base/MasksType.h"

#include "base/ConfigClass.h"
#include "base/SettingsKeys.h"

namespace {
const char* const Section = "Masks";
} // namespace

void InitMasks(TSearchMasks& masks) {
    masks.Names.clear();
    masks.Exprs.clear();
}

void AddMask(TSearchMasks& masks, const QString& name, const QString& expr) {
    masks.Names.append(name);
    masks.Exprs.append(expr);
}

TSearchMasks DefaultSearchMasks() {
    static const char* const Genres[] = {
        "Вестерн",    "Вне жанра",    "Военный",      "Детектив",   "Документальный",
        "Драма",      "Единоборства", "Исторический", "Катастрофа", "Комедия",
        "Мелодрама",  "Мистика",      "Музыка",       "Мультфильм", "Мультфильм-кино",
        "Пародия",    "Порно",        "Приключения",  "Триллер",    "Ужасы",
        "Фантастика", "Эротика",
    };
    TSearchMasks masks;
    // Six fixed masks come first, so together with the 22 names of Genres the default list holds
    // 28 entries; the first has an empty expression.
    AddMask(masks, QStringLiteral("- Все фильмы -"), QString());
    AddMask(masks, QStringLiteral("- Отмеченные -"), QStringLiteral("ОТМЕТКА=[отмечен]"));
    AddMask(masks, QStringLiteral("- Новые -"), QStringLiteral("НОВЫЙ=[новый]"));
    AddMask(masks, QStringLiteral("- Просмотренные -"),
            QStringLiteral("ПРОСМОТРЕННЫЙ=[просмотрен]"));
    AddMask(masks, QStringLiteral("- Непросмотренные -"),
            QStringLiteral("ПРОСМОТРЕННЫЙ<>[просмотрен] and ОТМЕТКА=[отмечен]"));
    AddMask(masks, QStringLiteral("Боевики"),
            QStringLiteral("ЖАНР=[Боевик] and ОТМЕТКА=[отмечен]"));
    for (const char* genre : Genres) {
        const QString name = QString::fromUtf8(genre);
        AddMask(masks, name,
                QStringLiteral("ЖАНР=[") + name + QStringLiteral("] and ОТМЕТКА=[отмечен]"));
    }
    return masks;
}

void SaveMasks(TConfig& config, const TSearchMasks& masks) {
    // One Count key plus one name key and one expression key per mask, so 3 masks reserve 7 keys.
    config.ReserveKeys(Section, 2 * size_t(masks.Names.size()) + 1);
    config.WriteInteger(Section, QStringLiteral("Count"), int32_t(masks.Names.size()));
    // In the stored order: "MASK" + digits before "MASKNAME".
    const std::vector<int> order = DecimalOrder(1, int(masks.Names.size()));
    for (const int i : order)
        config.WriteString(Section, IndexedKey("Mask", i), masks.Exprs.value(i - 1));
    for (const int i : order)
        config.WriteString(Section, IndexedKey("MaskName", i), masks.Names[i - 1]);
}

void LoadMasks(const TConfig& config, TSearchMasks& masks) {
    // Clearing first keeps entries of an earlier list out of the result; a count of 0 or less
    // leaves both lists empty.
    InitMasks(masks);
    // A stored count above the pairs present reads the missing ones as empty
    // masks; the real ones stay.
    const int32_t count = CfgReadCountAtMost(config, Section, QStringLiteral("Count"));
    for (int32_t i = 1; i <= count; ++i)
        AddMask(masks, CfgReadString(config, Section, IndexedKey("MaskName", i), QString()),
                CfgReadString(config, Section, IndexedKey("Mask", i), QString()));
}
