#pragma once
// TDateTime: days since 30 December 1899 as a double, the fraction being the
// time of day. Stored in files as it is.
#include <QDateTime>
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
bool DayOf(TDateTime value, double& day);
