// The main window's script editor command.
#include "ext/IdeEditor.h"
#include "ui/Unit1.h"

void TForm1::ScriptEditorMenuItemClick() {
    EditorFor(this, &Prompts()).exec();
}
