#pragma once
// Typed reads of the settings block that check what they find. The store
// itself hands back a type's initial value for a key stored with another
// type; a block in that state is damaged, and the base must then open with
// its defaults instead of with half-read settings, so these reads raise.
#include "base/Errors.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

class TConfig;

// A settings block that cannot be used as it stands: a key of the wrong type,
// a count or index out of range.
class EInvalidSettings : public Exception {
    using Exception::Exception;
};

// Each returns Default when the section or the key is absent, and raises
// EInvalidSettings when the key holds another type.
QString CfgReadString(const TConfig& config, const QString& section, const QString& key,
                      const QString& def);
uint8_t CfgReadByte(const TConfig& config, const QString& section, const QString& key, uint8_t def);
uint16_t CfgReadWord(const TConfig& config, const QString& section, const QString& key,
                     uint16_t def);
int32_t CfgReadInteger(const TConfig& config, const QString& section, const QString& key,
                       int32_t def);
bool CfgReadBool(const TConfig& config, const QString& section, const QString& key, bool def);
double CfgReadFloat(const TConfig& config, const QString& section, const QString& key, double def);
// The block's bytes; empty when absent or empty.
QByteArray CfgReadBinary(const TConfig& config, const QString& section, const QString& key);

// A count of entries read from the block (default 0). A count below 0, or
// above the number of keys its section holds (each entry has at least one
// key), reads as 0 rather than driving a loop over values that are not there.
int32_t CfgReadCount(const TConfig& config, const QString& section, const QString& key);
// The same check on a count the caller derived from the block.
int32_t CfgCheckCount(const TConfig& config, const QString& section, int64_t count);
// A count of entries whose missing keys read empty: a count above the keys
// its section holds reads as that number of keys, one below 0 as 0, so the
// entries that are there are kept.
int32_t CfgReadCountAtMost(const TConfig& config, const QString& section, const QString& key);

// The indices First .. Last (First 0 or 1) in the order of their decimal
// forms: 0, 1, 10, 100, 11, ... 2. Indexed keys written in this order come in
// the order the store keeps them, which then needs no sort.
std::vector<int> DecimalOrder(int first, int last);

// "nm" + i: the key name followed by the index in decimal.
inline QString IndexedKey(const char* name, int index) {
    return QString::fromLatin1(name) + QString::number(index);
}
