/*
 * Lists the components of a tree of forms, writes the texts of the ticked ones into a TConfig and
 * reads them back into the forms. The three class sets decide which classes the listing shows,
 * which classes open a section, and which texts a class carries. SaveLanguage writes a "Sections"
 * section whose keys "0", "1", … hold form class names, plus its own Count. Each form's section
 * holds entries "N" (component name), "N.Caption" and "N.Hint", plus a Count. LoadLanguage walks
 * that index, finds each form among the root's direct components by class, and sets the texts
 * through SetLangTexts.
 */
#include "base/LangFile.h"

#include "base/ConfigClass.h"

#include <QSet>
#include <algorithm>

namespace {

// Built once on first call and shared by every later call, as are the two sets below;
// EnumComponents only drops these classes' own lines, not what they own.
const QSet<QString>& ExcludedClasses() {
    static const QSet<QString> classes = {
        "TNewListBox",
        "TPageControl",
        "TmxFlatEdit",
        "TmxFlatComboBox",
        "TmxFlatListBox",
        "TmxFlatSpinEdit",
        "TPanel",
        "TTabSet",
        "TmxFlatFloatEdit",
        "TToolBar",
        "TImageList",
        "TPopupMenu",
        "TImage",
        "TProgressBar",
        "TSplitter",
        "TStatusBar",
        "TFontComboBox",
        "TmxFlatDirectoryListBox",
        "TmxFlatFileListBox",
        "TmxFlatDriveComboBox",
        "TmxFlatFilterComboBox",
        "TScrollBox",
        "TMyRichEdit",
        "TRxPopupMenu",
        "TStringGrid",
        "TGauge",
        "TAnimatedImage",
        "TNProgressBar",
        "TDock97",
        "TToolbar97",
        "TRxWindowHook",
        "TFormStorage",
        "TTimer",
        "TmxFlatDateTimePicker",
        "TRxMainMenu",
        "TGsScroller",
        "TRxSpinEdit",
        "TPaintBox",
        "TRxRichEdit",
        "TMainMenu",
        "TRxTrayIcon",
        "TColorDialog",
        "TFontDialog",
        "TSynEdit",
        "TSynGeneralSyn",
        "TVirtualStringTree",
        "TmxFlatRichEdit",
        "TListBox",
        "TMemo",
        "TFindDialog",
        "TReplaceDialog",
        "TEdit",
    };
    return classes;
}

// A ticked component of one of these classes closes the current section and opens one named after
// its class; these classes also carry both a caption and a hint.
const QSet<QString>& FormClasses() {
    static const QSet<QString> classes = {
        "TEditFilmDlg",  "TAboutBox",        "TTimeCalcForm",      "TExportPluginsForm",
        "TForm13",       "TSetupForm",       "TCommentForm",       "TViewSendFilmForm",
        "TShowCnvForm",  "TForm1",           "TImportPluginsForm", "TFindOptionsForm",
        "TFindTextForm", "TBaseCompareForm", "TSelectSendForm",    "TUManagerForm",
        "TUserNameForm", "TFragmentForm",    "TAddWatchForm",      "TEvaulateForm",
        "TEditor",       "TPickTreeForm",    "TSetupEditForm",     "TSearchResultForm",
        "TColorsForm",   "TLangForm",        "TWEBNewsForm",       "TUpdateForm",
    };
    return classes;
}

// Classes that carry a caption and a hint but open no section of their own.
const QSet<QString>& ControlClasses() {
    static const QSet<QString> classes = {
        "TBrowseDirectoryDlg",
        "TMenuItem",
        "TLabel",
        "TSpeedButton",
        "TButton",
        "TTabSheet",
        "TmxFlatCheckBox",
        "TmxFlatButton",
        "TGroupBox",
        "TmxFlatLabel",
        "TRxSpeedButton",
        "TToolButton",
        "TmxFlatFormTitle",
        "TmxFlatSpeedButton",
        "TmxFlatRadioButton",
        "TAlphaButton",
    };
    return classes;
}

// The number of entries a section really has: its count, but not past the
// last index that has a key.
int CutCount(const TConfig& config, const QString& section, int count) {
    // A missing section, or a stored count of zero or below, gives no entries at all.
    const TConfigSection* found = config.FindSection(section);
    if (!found || count <= 0)
        return 0;
    // A key counts when its part before the first dot parses as a decimal number of 0 or more, and
    // it either has no dot or its rest is exactly ".CAPTION" or ".HINT"; "Count" does not parse
    // and is passed over. Example: a count of 50 whose highest counted key is "3.HINT" gives last
    // 3, and the result is min(50, 4) = 4.
    int64_t last = -1;
    for (const auto& key : found->Keys) {
        const QByteArray name = key.Name.toByteArray();
        const int dot = name.indexOf('.');
        bool ok = false;
        const int64_t index = (dot < 0 ? name : name.left(dot)).toLongLong(&ok, 10);
        if (ok && index >= 0 &&
            (dot < 0 || name.mid(dot) == ".CAPTION" || name.mid(dot) == ".HINT"))
            last = std::max(last, index);
    }
    return int(std::min<int64_t>(count, last + 1));
}

// Looks only at the components the form owns directly, not deeper ones, and returns the first with
// that name.
TLangComponent* OwnedByName(TLangComponent& form, const QString& name) {
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (TLangComponent* c = form.Component(i); c && c->Name() == name)
            return c;
    return nullptr;
}

} // namespace

bool IsLangExcludedClass(const QString& className) {
    return ExcludedClasses().contains(className);
}

bool IsLangFormClass(const QString& className) {
    return FormClasses().contains(className);
}

TLangTexts LangTextsOf(const QString& className) {
    // The open and save dialogs are checked first: they keep a caption only, even if a set above
    // listed them.
    if (className == QLatin1String("TOpenDialog") || className == QLatin1String("TSaveDialog"))
        return TLangTexts::CaptionOnly;
    if (ControlClasses().contains(className) || FormClasses().contains(className))
        return TLangTexts::CaptionAndHint;
    return TLangTexts::None;
}

void EnumComponents(TLangComponent& component, const QString& indent,
                    std::vector<TLangLine>& lines) {
    // Depth first: a component's own line comes before the lines of what it owns, and each level
    // adds two blanks to the indent, giving lines like "  Button1 : [TButton]".
    for (int i = 0; i < component.ComponentCount(); ++i) {
        TLangComponent* c = component.Component(i);
        if (!c || c->Name().isEmpty())
            continue;
        const QString className = c->ClassName();
        if (!IsLangExcludedClass(className))
            lines.push_back(
                {indent + c->Name() + QStringLiteral(" : [") + className + QStringLiteral("]"), c});
        if (c->ComponentCount() > 0)
            EnumComponents(*c, indent + QStringLiteral("  "), lines);
    }
}

TLangComponent* FindFormByClassName(TLangComponent& root, const QString& className) {
    if (className.isEmpty())
        return nullptr;
    // Only the root's direct components are searched, so a form is found only at the first level.
    for (int i = 0; i < root.ComponentCount(); ++i)
        if (TLangComponent* c = root.Component(i); c && c->ClassName() == className)
            return c;
    return nullptr;
}

QString LangCaption(const TLangComponent& component) {
    return LangTextsOf(component.ClassName()) == TLangTexts::None ? QString() : component.Caption();
}

QString LangHint(const TLangComponent& component) {
    return LangTextsOf(component.ClassName()) == TLangTexts::CaptionAndHint ? component.Hint()
                                                                            : QString();
}

bool SetLangTexts(TLangComponent& component, const QString& caption, const QString& hint) {
    const TLangTexts texts = LangTextsOf(component.ClassName());
    if (texts == TLangTexts::None)
        return false;
    component.SetCaption(caption);
    if (texts == TLangTexts::CaptionAndHint)
        component.SetHint(hint);
    return true;
}

void SaveLanguage(const std::vector<TLangComponent*>& ticked, TConfig& config) {
    const QString sections = QStringLiteral("Sections");
    QString section;
    int entry = 0;
    int sectionCount = 0;
    // Entries are numbered from 0 within each section; a form or window is itself entry 0 of the
    // section it opens.
    for (TLangComponent* c : ticked) {
        if (!c)
            continue;
        const QString className = c->ClassName();
        if (IsLangFormClass(className) || c->IsWindow()) {
            // The section being closed gets its Count only when it received an entry.
            if (entry > 0)
                config.WriteInteger(section, QStringLiteral("Count"), entry);
            section = className;
            // The section is recorded in the index under the next free number, so the index order
            // is the order of the ticked list.
            config.WriteString(sections, QString::number(sectionCount), section);
            ++sectionCount;
            entry = 0;
        }
        const QString k = QString::number(entry);
        config.WriteString(section, k + QStringLiteral(".Caption"), LangCaption(*c));
        config.WriteString(section, k + QStringLiteral(".Hint"), LangHint(*c));
        // The plain number key holds the name LoadLanguage uses to find the component again.
        config.WriteString(section, k, c->Name());
        ++entry;
    }
    // Closes the last section, which no later form closed.
    if (entry > 0)
        config.WriteInteger(section, QStringLiteral("Count"), entry);
    config.WriteInteger(sections, QStringLiteral("Count"), sectionCount);
}

void LoadLanguage(const TConfig& config, TLangComponent& root) {
    const QString sections = QStringLiteral("Sections");
    // Counts from the file are cut by CutCount before any loop runs, for the index and for each
    // form's section alike.
    const int sectionCount =
        CutCount(config, sections, config.ReadInteger(sections, QStringLiteral("Count"), 0));
    for (int s = 0; s < sectionCount; ++s) {
        const QString className = config.ReadString(sections, QString::number(s), QString());
        TLangComponent* form = FindFormByClassName(root, className);
        // A section whose class names no form under the root is skipped, with all its entries.
        if (!form)
            continue;
        const int count =
            CutCount(config, className, config.ReadInteger(className, QStringLiteral("Count"), 0));
        for (int k = 0; k < count; ++k) {
            const QString key = QString::number(k);
            const QString name = config.ReadString(className, key, QString());
            const QString caption =
                config.ReadString(className, key + QStringLiteral(".Caption"), QString());
            const QString hint =
                config.ReadString(className, key + QStringLiteral(".Hint"), QString());
            // The entry that names the form itself sets the form's texts; any other name is looked
            // up among the form's direct components, and a name that matches none is skipped.
            TLangComponent* target = name == form->Name() ? form : OwnedByName(*form, name);
            if (target)
                SetLangTexts(*target, caption, hint);
        }
    }
}
