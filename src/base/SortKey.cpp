#include "base/SortKey.h"

#include <memory>
#include <unicode/ucol.h>

namespace {

using TCollatorPtr = std::unique_ptr<UCollator, decltype(&ucol_close)>;

// The collation library of the program's collator, set up as a Russian
// collator that ignores case is: normalization on, secondary strength, no
// numeric order, punctuation not ignored. Null when it does not open.
TCollatorPtr OpenCollator() {
    UErrorCode status = U_ZERO_ERROR;
    TCollatorPtr collator(ucol_open("ru", &status), &ucol_close);
    if (U_FAILURE(status))
        return TCollatorPtr(nullptr, &ucol_close);
    ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator.get(), UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status))
        return TCollatorPtr(nullptr, &ucol_close);
    return collator;
}

} // namespace

QByteArray DisplaySortKey(QStringView text) {
    static const TCollatorPtr collator = OpenCollator();
    if (!collator)
        return text.toUtf8();
    const auto* chars = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = int32_t(text.size());
    // Most texts of a film list have short keys: one pass into the stack.
    uint8_t buffer[512];
    const int32_t size = ucol_getSortKey(collator.get(), chars, length, buffer, sizeof buffer);
    if (size <= int32_t(sizeof buffer))
        return QByteArray(reinterpret_cast<const char*>(buffer), size);
    QByteArray key(size, Qt::Uninitialized);
    ucol_getSortKey(collator.get(), chars, length, reinterpret_cast<uint8_t*>(key.data()), size);
    return key;
}
