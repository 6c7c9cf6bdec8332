/*
 * Turns button presses and typed keys into changes of the time field's text and the TFieldCalc
 * state, leaving the arithmetic to TimeCalcStep. An operator sets ClearOnDigit, so the next digit
 * starts a new value. TimeCalcKey tells the window through its result whether to pass a key on,
 * close or load a length from a file.
 */
#include "base/TimeCalcKeys.h"

void TimeCalcDigit(TTimeCalcState& state, QString& text, int digit) {
    if (state.Calc.ClearOnDigit) {
        text.clear();
        state.Calc.ClearOnDigit = false;
    }
    text += QChar(u'0' + digit);
}

void TimeCalcClear(TTimeCalcState& state, QString& text) {
    text.clear();
    state.Calc.Accumulator = 0;
}

void TimeCalcColon(QString& text) {
    text += QLatin1Char(':');
}

void TimeCalcOperator(TTimeCalcState& state, QString& text, int operation) {
    // TimeCalcStep runs while the previous operation is still set; only then is the new one
    // stored.
    TimeCalcStep(state.Calc, text);
    state.Calc.Operation = operation;
    state.Calc.ClearOnDigit = true;
}

void TimeCalcEquals(TTimeCalcState& state, QString& text) {
    TimeCalcStep(state.Calc, text);
    // After the step, accumulator and operation are reset, so the next input starts over from the
    // value shown.
    state.Calc.Accumulator = 0;
    state.Calc.Operation = 0;
}

void TimeCalcBackspace(QString& text) {
    if (!text.isEmpty())
        text.chop(1);
}

TTimeCalcKey TimeCalcKey(TTimeCalcState& state, QString& text, QChar key) {
    TTimeCalcKey result;
    const char16_t c = key.unicode();
    if (c >= u'0' && c <= u'9') {
        // A typed digit only empties the field here; the digit itself is passed back for the field
        // to insert.
        if (state.Calc.ClearOnDigit) {
            text.clear();
            state.Calc.ClearOnDigit = false;
        }
        result.Pass = true;
        result.Key = key;
        return result;
    }
    switch (c) {
    case CalcKeyEscape:
        result.Close = true;
        break;
    case CalcKeyBackspace:
    case u':':
        result.Pass = true;
        result.Key = key;
        break;
    case u'Ж':
    case u'ж':
        result.Pass = true;
        result.Key = QLatin1Char(':');
        break;
    case u'O':
    case u'o':
    case u'Щ':
    case u'щ':
        result.LoadFile = true;
        break;
    case u'C':
    case u'c':
    case u'С':
    case u'с':
        TimeCalcClear(state, text);
        break;
    case u'+':
        TimeCalcOperator(state, text, 1);
        break;
    case u'-':
        TimeCalcOperator(state, text, 2);
        break;
    case u'=':
        TimeCalcEquals(state, text);
        break;
    case CalcKeyEnter:
        // With EnterCloses off, Enter steps but keeps the accumulator and operation, unlike "=".
        if (state.EnterCloses)
            result.Close = true;
        else
            TimeCalcStep(state.Calc, text);
        break;
    default:
        break;
    }
    return result;
}

// Only ASCII digits and ":" survive: "1h 2:30" becomes "12:30".
QString TimeFieldFilter(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if ((c >= u'0' && c <= u'9') || c == u':')
            out += c;
    return out;
}
