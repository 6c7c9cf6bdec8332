/*
 * Stores and restores two string lists, translations and qualities, in the "PQ" section of a
 * config. Each list is written as a count key holding its highest index, followed by one indexed
 * key per item. Reading reverses this, so a list saved empty reads back with nothing added.
 */
#include "base/PQ.h"

#include "base/ConfigClass.h"
#include "base/SettingsKeys.h"

namespace {
const char* const Section = "PQ";

void WriteList(TConfig& config, const char* countKey, const char* itemKey,
               const QStringList& list) {
    // Size minus one is stored, so an empty list writes -1, which ReadList takes as no entries.
    config.WriteInteger(Section, countKey, int32_t(list.size()) - 1);
    for (int i = 0; i < list.size(); ++i)
        config.WriteString(Section, IndexedKey(itemKey, i), list[i]);
}

void ReadList(const TConfig& config, const char* countKey, const char* itemKey, QStringList& list) {
    // The stored value is the highest index; the count check works on the
    // number of names.
    const int32_t highest = CfgReadInteger(config, Section, countKey, -1);
    if (highest < 0)
        return;
    // Adding in 64 bits keeps a stored highest index of 2147483647 from wrapping before the count
    // check.
    const int32_t count = CfgCheckCount(config, Section, highest + int64_t(1));
    // Items are appended, so whatever the caller's list already held stays in front of them.
    for (int32_t i = 0; i < count; ++i)
        list.append(CfgReadString(config, Section, IndexedKey(itemKey, i), QString()));
}
} // namespace

void WriteTranslationQualityLists(TConfig& config, const QStringList& translations,
                                  const QStringList& qualities) {
    WriteList(config, "PQCount", "Per", translations);
    WriteList(config, "QualCount", "Qual", qualities);
}

void ReadTranslationQualityLists(const TConfig& config, QStringList& translations,
                                 QStringList& qualities) {
    ReadList(config, "PQCount", "Per", translations);
    ReadList(config, "QualCount", "Qual", qualities);
}
