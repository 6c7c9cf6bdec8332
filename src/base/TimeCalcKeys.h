#pragma once
// The time calculator window's field: what its buttons and typed keys do to
// the field's text and the calculator state, without the window.
#include "base/FieldCalc.h"

#include <QChar>
#include <QString>

struct TTimeCalcState {
    TFieldCalc Calc;
    bool EnterCloses = false;
};

// The buttons. A digit first empties the field when the clear switch is on;
// "C" empties the field and the accumulator; ":" is appended; "+" and "-"
// step and set the operation, the next digit starting a new value; "=" steps
// and starts over from the value shown; backspace removes the last character.
void TimeCalcDigit(TTimeCalcState& state, QString& text, int digit);
void TimeCalcClear(TTimeCalcState& state, QString& text);
void TimeCalcColon(QString& text);
void TimeCalcOperator(TTimeCalcState& state, QString& text, int operation);
void TimeCalcEquals(TTimeCalcState& state, QString& text);
void TimeCalcBackspace(QString& text);

struct TTimeCalcKey {
    bool Pass = false; // Key goes on to the field
    QChar Key;
    bool Close = false;    // the window closes
    bool LoadFile = false; // the length is read from a video file
};

// One key typed into the field. The letters on the keys of ":", C and O of
// the Russian layout ("Ж", "С", "Щ") act as those keys; Esc and (while the
// Enter-closes switch is on) Enter close the window; keys the calculator has
// no use for are dropped.
TTimeCalcKey TimeCalcKey(TTimeCalcState& state, QString& text, QChar key);

// The field keeps only digits and ":".
QString TimeFieldFilter(const QString& text);
