#pragma once
// The small calculators of duration and size fields: "5", "+", "3", "="
// typed into a field shows 8. A step applies the pending operation to the
// value the field shows; the key tables say what each typed key does. The
// film edit dialog's time and size fields and the time calculator share it.
#include <QChar>
#include <QString>
#include <cstdint>

struct TFieldCalc {
    int64_t Accumulator = 0;
    int Operation = 0; // 0 take the value, 1 add, 2 subtract
    bool ClearOnDigit = false;
};

// Operation 0 puts the field's value into the accumulator and leaves the
// field alone; 1 adds it, 2 subtracts it, and the field then shows the
// accumulator. A field holding no value (empty after "C", or any text that
// is not one) changes nothing and gives false.
//
// Durations are [-][[h:]m:]s texts shown as h:mm:ss; sizes are 64-bit
// decimal numbers, so files over 2 GiB add up.
bool TimeCalcStep(TFieldCalc& calc, QString& text);
bool SizeCalcStep(TFieldCalc& calc, QString& text);

enum class TCalcField { Time, Size };

// Control characters of the key tables.
inline constexpr char16_t CalcKeyBackspace = 8;
inline constexpr char16_t CalcKeyEnter = 13;
inline constexpr char16_t CalcKeyEscape = 27;

struct TCalcKeyResult {
    bool Pass = false; // the key (maybe changed) goes on to the field
    QChar Key;
    bool ClickOK = false; // the dialog's OK button is clicked
    bool Close = false;   // the dialog closes without the Cancel question
};

// One typed key of a calculator field whose text is Text. Text and Calc
// change as the key says; the field then shows Text and, when Pass is set,
// takes Key.
//
// Size field: Backspace passes; a digit first empties the field when the
// clear switch is on; "+" and "-" step and set the operation; "=" steps and
// resets to take-the-value; Enter clicks OK and then acts as "="; "C"/"c"
// empty the field and the accumulator; Esc closes; anything else is dropped.
// Time field: the same, and ":" (or "Ж"/"ж", the ":" key of the Russian
// layout) is typed as ":"; "=" and Enter pass on after their step.
TCalcKeyResult CalcFieldKey(TCalcField field, TFieldCalc& calc, QString& text, QChar key);
