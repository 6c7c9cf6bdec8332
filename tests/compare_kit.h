#pragma once

#include "settings/BaseCompare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>

// Picks the compared bases in the comparison dialog as a user does (second:
// also compare by the second title) and presses OK; true when it accepted.
inline bool PickAndCompare(TBaseCompareForm& dialog, int source, int dest, bool second = false) {
    dialog.FormActivate();
    dialog.SourceCombo()->setCurrentIndex(dialog.SourceCombo()->findData(source));
    dialog.SourceComboChange();
    dialog.DestCombo()->setCurrentIndex(dialog.DestCombo()->findData(dest));
    dialog.DestComboChange();
    dialog.CheckBox2()->setChecked(second);
    dialog.OkBtnClick();
    return dialog.result() == QDialog::Accepted;
}
