#pragma once
// The highlighter setup of the script editor: eight entries over the seven
// attributes, a sample text coloured as they stand, font style and colour
// choices. OK hands the attributes back; Cancel drops every change.
#include "ext/EditorHighlight.h"

#include <QDialog>
#include <functional>

class QListWidget;
class QPushButton;
class QsciScintilla;

class TSetupEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetupEditForm(QWidget* parent = nullptr);

    // The attributes being set up (the dialog's own highlighter PasSyn
    // shows them).
    TEditorStyles Styles;
    TEditorLexer* PasSyn = nullptr;
    QsciScintilla* Sample = nullptr;
    QListWidget* ListBox = nullptr;
    QPushButton* FontButton = nullptr;
    QPushButton* ColorButton = nullptr;

    // Runs the dialog on a copy of Styles; True with Styles changed on OK.
    bool Execute(TEditorStyles& styles);

    // The choices (tests answer them): the font style and foreground of an
    // attribute, True on OK; a background colour, invalid when cancelled.
    std::function<bool(THighlightAttr& attr)> ChooseFontStyle;
    std::function<QColor(const QColor& initial)> ChooseColor;

    // The attribute of list entry Row (0 and 1 are both the base colours).
    static TAttrIndex AttrOfEntry(int row);
    void FontClick();
    void ColorClick();
    void ShowStyles();
};
