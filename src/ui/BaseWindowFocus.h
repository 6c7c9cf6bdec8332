#pragma once
// Which base window the user is in, for the active base to follow.
class QWidget;
class TMyForm;

// The base window around the focus widget; in a floating window of the
// docking manager, the base window it shows (alone, or its group's page
// shown) wherever the focus lies in it, its group's tabs say. Null for none.
TMyForm* BaseWindowOfFocus(QWidget* focus);
