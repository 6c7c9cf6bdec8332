#pragma once
// TDateTime: days since 30 December 1899 as a double, the fraction being the
// time of day. Stored in files as it is.
#include <QDateTime>
#include <cmath>
#include <optional>

using TDateTime = double;

// Local time conversions.
QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime QDateTimeToDateTime(const QDateTime& value);

// The program's clock; tests fix it with SetFixedNow.
namespace Clock {
TDateTime Now();
void SetFixedNow(std::optional<QDateTime> now);
} // namespace Clock

TDateTime Now();
TDateTime Date(); // today, time 0
TDateTime EncodeDate(int year, int month, int day);

// Russian short formats: "dd.MM.yyyy" and "H:mm:ss", whatever the locale.
QString DateToStr(TDateTime value);
QString TimeToStr(TDateTime value);
QString DateTimeToStr(TDateTime value);
// Raises EConvertError on a text that is not a "d.M.yyyy" date; the year has
// one, two or four digits.
TDateTime StrToDate(const QString& text);
// The day a date and time shows as (a time that rounds to midnight shows the
// next day), when it is one: false for NaN, an infinite value and anything
// outside the years 1 to 9999.
// Inline: the filter asks it for a date of every film.
inline bool DayOf(TDateTime value, double& day) {
    // 1 January 1 and 31 December 9999.
    constexpr double first = -693593;
    constexpr double last = 2958465;
    // Beyond the years 1 to 9999 by more than a day (or NaN): no day,
    // whatever rounds.
    if (!(value >= first - 1 && value <= last + 1))
        return false;
    // The day the date's text shows: a time of day that rounds (to the
    // nearest millisecond, halves up) to 24 hours shows the next day.
    const double days = std::trunc(value);
    day = std::fabs(value - days) * 86400000.0 >= 86399999.5 ? days + 1 : days;
    return day >= first && day <= last;
}
