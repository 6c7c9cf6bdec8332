#pragma once
// The main window's "Выбор языка": the interface-language tool, made with
// the main window and shown modally.
class TForm1;
class TLangForm;

// Makes the tool and wires the menu item.
void InstallLanguageTool(TForm1& form);
TLangForm& LangDialogOf(TForm1& form);
// Makes every window the program makes on first use, so that the tool
// lists them all.
void CreateAppForms(TForm1& form);
