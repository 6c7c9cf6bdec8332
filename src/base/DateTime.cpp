/*
 * Converts between TDateTime day counts and local QDateTime values, formats and parses the fixed
 * Russian date and time texts, and supplies a clock that tests can pin. Every date-to-text path
 * goes through SplitDateTime, so a time that rounds up to midnight moves the day the same way
 * everywhere. Now and Date read the pinned value from g_fixedNow when one is set, and the system
 * clock otherwise.
 */
#include "DateTime.h"

#include "Errors.h"

#include <QRegularExpression>
#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
std::optional<QDateTime> g_fixedNow;
} // namespace

namespace {
// A finite date as its day and its time of day in whole milliseconds; a time
// that rounds to midnight belongs to the next day.
struct TDayAndTime {
    double Day;
    qint64 Ms;
};
// trunc keeps the sign, so -1.25 gives day -1 at 6:00 (0.25 of a day), the same split
// QDateTimeToDateTime rebuilds.
TDayAndTime SplitDateTime(TDateTime value) {
    const double days = std::trunc(value);
    // Negative dates keep their time of day as a positive fraction.
    const qint64 ms = std::llround(std::fabs(value - days) * kMsPerDay);
    // Example: 1.99999999999 rounds to 86400000 ms, so it becomes day 2 at 0 ms rather than an
    // invalid 24:00.
    if (ms >= kMsPerDay)
        return {days + 1, ms - kMsPerDay};
    return {days, ms};
}
} // namespace

QDateTime DateTimeToQDateTime(TDateTime value) {
    // NaN and infinities have no day; they show as the epoch at midnight.
    if (!std::isfinite(value))
        return QDateTime(kEpoch, QTime(0, 0));
    const TDayAndTime split = SplitDateTime(value);
    return QDateTime(kEpoch.addDays(static_cast<qint64>(split.Day)),
                     QTime::fromMSecsSinceStartOfDay(int(split.Ms)));
}

TDateTime QDateTimeToDateTime(const QDateTime& value) {
    const QDateTime local = value.toLocalTime();
    const double days = double(kEpoch.daysTo(local.date()));
    const double frac = double(local.time().msecsSinceStartOfDay()) / kMsPerDay;
    // Mirrors SplitDateTime: for a day before the epoch the time of day is subtracted, so day -1
    // at 6:00 gives -1.25.
    return days >= 0 ? days + frac : days - frac;
}

namespace Clock {
TDateTime Now() {
    return QDateTimeToDateTime(g_fixedNow ? *g_fixedNow : QDateTime::currentDateTime());
}
void SetFixedNow(std::optional<QDateTime> now) {
    g_fixedNow = std::move(now);
}
} // namespace Clock

TDateTime Now() {
    return Clock::Now();
}
TDateTime Date() {
    return std::trunc(Clock::Now());
}

TDateTime EncodeDate(int year, int month, int day) {
    const QDate d(year, month, day);
    if (!d.isValid())
        throw EConvertError(QStringLiteral("Неверная дата"));
    return double(kEpoch.daysTo(d));
}

QString DateToStr(TDateTime value) {
    return DateTimeToQDateTime(value).date().toString(QStringLiteral("dd.MM.yyyy"));
}

QString TimeToStr(TDateTime value) {
    return DateTimeToQDateTime(value).time().toString(QStringLiteral("H:mm:ss"));
}

QString DateTimeToStr(TDateTime value) {
    const QDateTime dt = DateTimeToQDateTime(value);
    // Tests the rounded time, so a value whose time rounds to exactly 0 ms, such as 45000.0,
    // prints the date alone.
    if (dt.time().msecsSinceStartOfDay() == 0)
        return DateToStr(value);
    return DateToStr(value) + QLatin1Char(' ') + TimeToStr(value);
}

TDateTime StrToDate(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{1,2}|\\d{4})\\s*$"));
    const auto m = re.match(text);
    const QString err = QStringLiteral("'%1' is not a valid date").arg(text);
    if (!m.hasMatch())
        throw EConvertError(err);
    int year = m.captured(3).toInt();
    // Short years pivot at 50: "1.2.49" gives 2049, "1.2.50" gives 1950 and "1.2.5" gives 2005;
    // three-digit years never match the expression.
    if (m.captured(3).size() <= 2)
        year += year < 50 ? 2000 : 1900;
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    // Catches numbers that fit the pattern but name no day, such as "31.02.2020" or month 13.
    if (!d.isValid())
        throw EConvertError(err);
    return double(kEpoch.daysTo(d));
}
