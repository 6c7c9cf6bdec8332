/*
 * Routes each key typed into a duration or size calculator field. CalcFieldKey decides whether the
 * key passes on to the field. On "+", "-", "=" or Enter it runs a step. The step parses the field
 * text with the time or size reader, applies the pending operation to the accumulator and may
 * rewrite the text. TFieldCalc carries the accumulator, operation and clear switch from one key to
 * the next.
 */
#include "base/FieldCalc.h"

#include "base/Errors.h"
#include "base/MyUtils.h"

namespace {

// A failed read leaves Calc and Text unchanged. Example: accumulator 5, operation 1, text "3"
// gives accumulator 8 and text "8".
template <typename Read, typename Show>
bool CalcStep(TFieldCalc& calc, QString& text, Read read, Show show) {
    int64_t value = 0;
    try {
        value = read(text);
    } catch (const EConvertError&) {
        return false;
    }
    switch (calc.Operation) {
    case 1:
        calc.Accumulator += value;
        text = show(calc.Accumulator);
        break;
    case 2:
        calc.Accumulator -= value;
        text = show(calc.Accumulator);
        break;
    // Operation 0, or any value other than 1 and 2, only loads the accumulator and leaves the text
    // as typed.
    default:
        calc.Accumulator = value;
        break;
    }
    return true;
}

bool Step(TCalcField field, TFieldCalc& calc, QString& text) {
    return field == TCalcField::Time ? TimeCalcStep(calc, text) : SizeCalcStep(calc, text);
}

} // namespace

bool TimeCalcStep(TFieldCalc& calc, QString& text) {
    return CalcStep(calc, text, TimeStrToSeconds, SecondsToTimeStr);
}

bool SizeCalcStep(TFieldCalc& calc, QString& text) {
    return CalcStep(calc, text, StrToInt64, [](int64_t v) { return QString::number(v); });
}

TCalcKeyResult CalcFieldKey(TCalcField field, TFieldCalc& calc, QString& text, QChar key) {
    TCalcKeyResult result;
    const bool time = field == TCalcField::Time;
    const char16_t c = key.unicode();
    // The step's result is ignored. Resetting to operation 0 makes the next value load fresh.
    auto equals = [&] {
        Step(field, calc, text);
        calc.Accumulator = 0;
        calc.Operation = 0;
        if (time) {
            result.Pass = true;
            result.Key = key;
        }
    };
    if (c == CalcKeyBackspace) {
        result.Pass = true;
        result.Key = key;
    } else if (c == CalcKeyEscape) {
        result.Close = true;
    } else if (key.isDigit() && c < 128) {
        if (calc.ClearOnDigit) {
            text.clear();
            calc.ClearOnDigit = false;
        }
        result.Pass = true;
        result.Key = key;
    } else if (c == u'+' || c == u'-') {
        Step(field, calc, text);
        calc.Operation = c == u'+' ? 1 : 2;
        calc.ClearOnDigit = true;
    } else if (c == u'=') {
        equals();
    } else if (c == CalcKeyEnter) {
        result.ClickOK = true;
        equals();
    } else if (c == u'C' || c == u'c') {
        text.clear();
        calc.Accumulator = 0;
    } else if (time && (c == u':' || c == u'Ж' || c == u'ж')) {
        result.Pass = true;
        result.Key = QLatin1Char(':');
    }
    return result;
}
