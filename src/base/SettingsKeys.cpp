/*
 * Typed reads of a sectioned key store: each returns a default for a missing section or key and
 * raises EInvalidSettings for a key stored with another kind. All of them go through Checked, so a
 * type mismatch is caught the same way for every read. Count checks bound a stored count by the
 * keys of its section, and DecimalOrder lists indices in the order of their decimal forms.
 */
#include "base/SettingsKeys.h"

#include "base/ConfigClass.h"
#include "base/Win1251.h"

#include <algorithm>

namespace {
// The value of a key, nullptr when absent; raises when it holds another type.
const TValue* Checked(const TConfig& config, const QString& section, const QString& key,
                      TValueKind kind) {
    const TConfigSection* s = config.FindSection(section);
    if (!s)
        return nullptr;
    const TValue* v = config.FindKey(key, *s);
    // A key found with another kind raises and names the section and key; an absent key is no
    // error.
    if (v && v->Kind != kind)
        throw EInvalidSettings(QStringLiteral("Неверный тип значения %1/%2").arg(section, key));
    return v;
}
} // namespace

QString CfgReadString(const TConfig& config, const QString& section, const QString& key,
                      const QString& def) {
    const TValue* v = Checked(config, section, key, vkString);
    return v ? v->Str() : def;
}

uint8_t CfgReadByte(const TConfig& config, const QString& section, const QString& key,
                    uint8_t def) {
    const TValue* v = Checked(config, section, key, vkByte);
    return v ? v->ByteValue : def;
}

uint16_t CfgReadWord(const TConfig& config, const QString& section, const QString& key,
                     uint16_t def) {
    const TValue* v = Checked(config, section, key, vkWord);
    return v ? v->WordValue : def;
}

int32_t CfgReadInteger(const TConfig& config, const QString& section, const QString& key,
                       int32_t def) {
    const TValue* v = Checked(config, section, key, vkInteger);
    return v ? v->IntValue : def;
}

bool CfgReadBool(const TConfig& config, const QString& section, const QString& key, bool def) {
    const TValue* v = Checked(config, section, key, vkBool);
    return v ? v->BoolValue != 0 : def;
}

double CfgReadFloat(const TConfig& config, const QString& section, const QString& key, double def) {
    const TValue* v = Checked(config, section, key, vkFloat);
    // A float key whose value comes back empty reads as 0, not as the default.
    return v ? v->FloatValue().value_or(0) : def;
}

QByteArray CfgReadBinary(const TConfig& config, const QString& section, const QString& key) {
    const TValue* v = Checked(config, section, key, vkBinary);
    return v ? v->Block() : QByteArray();
}

int32_t CfgCheckCount(const TConfig& config, const QString& section, int64_t count) {
    const TConfigSection* s = config.FindSection(section);
    const int64_t keys = s ? int64_t(s->Keys.size()) : 0;
    // In a section with 5 keys, 3 stays 3, while 7 and -1 both become 0.
    return count >= 0 && count <= keys ? int32_t(count) : 0;
}

int32_t CfgReadCountAtMost(const TConfig& config, const QString& section, const QString& key) {
    const TConfigSection* s = config.FindSection(section);
    const int64_t keys = s ? int64_t(s->Keys.size()) : 0;
    // In the same 5-key section, 7 reads as 5 and -1 as 0.
    return int32_t(std::clamp(int64_t(CfgReadInteger(config, section, key, 0)), int64_t(0), keys));
}

int32_t CfgReadCount(const TConfig& config, const QString& section, const QString& key) {
    return CfgCheckCount(config, section, CfgReadInteger(config, section, key, 0));
}

std::vector<int> DecimalOrder(int first, int last) {
    std::vector<int> order;
    if (last < first)
        return order;
    order.reserve(size_t(last - first + 1));
    // 0 is listed first, since no decimal form of another index begins with it; the loop then adds
    // 1..last.
    if (first == 0)
        order.push_back(0);
    // A walk over the decimal forms as a tree of digits, first digit 1..9.
    int64_t n = 1;
    // Each pass lists n, then goes one digit deeper while n * 10 fits; otherwise it steps to the
    // next sibling. For last 12 this gives 1, 10, 11, 12, 2, 3, ... 9.
    for (int count = 0; count < last; ++count) {
        order.push_back(int(n));
        if (n * 10 <= last) {
            n *= 10;
        } else {
            // From 12 with last 12, 13 is past last, so n climbs to 1 and then steps to 2. From 19
            // with last 30, the 9 climbs to 1, giving 2.
            while (n % 10 == 9 || n + 1 > last)
                n /= 10;
            ++n;
        }
    }
    return order;
}
