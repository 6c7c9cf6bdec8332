#pragma once
// Language files: the captions and hints of named components of the
// program's forms, stored as a TConfig stream with one section per form.
// The components are seen through a small interface, so that the listing,
// the writer and the reader work on any tree of named objects.
#include <QString>
#include <vector>

class TConfig;

// A component as the language tool sees it: its name, its class as the
// design names it, its texts, and the components it owns.
class TLangComponent {
public:
    virtual ~TLangComponent() = default;
    virtual QString Name() const = 0;
    virtual QString ClassName() const = 0;
    virtual QString Caption() const = 0;
    virtual QString Hint() const = 0;
    virtual void SetCaption(const QString& text) = 0;
    virtual void SetHint(const QString& text) = 0;
    virtual int ComponentCount() const = 0;
    virtual TLangComponent* Component(int index) = 0;
    // A window of the program whose class is none of the form classes: it
    // starts a section of its own all the same, or its components would be
    // filed under the window above it and loaded into that one.
    virtual bool IsWindow() const { return false; }
};

// The classes the listing leaves out.
bool IsLangExcludedClass(const QString& className);
// The form classes: each starts a section of the file.
bool IsLangFormClass(const QString& className);
// Which texts a class has.
enum class TLangTexts { None, CaptionOnly, CaptionAndHint };
TLangTexts LangTextsOf(const QString& className);

// One line of the listing: its text and its component.
struct TLangLine {
    QString Text;
    TLangComponent* Component = nullptr;
};
// The components owned by Component, depth first: a component without a
// name is passed over with what it owns; a left-out class is not listed
// but what it owns is.
void EnumComponents(TLangComponent& component, const QString& indent,
                    std::vector<TLangLine>& lines);

// The first component owned by Root of exactly that class; null for an
// empty class name or none.
TLangComponent* FindFormByClassName(TLangComponent& root, const QString& className);

// The texts of a component by its class ("" for a text the class lacks).
QString LangCaption(const TLangComponent& component);
QString LangHint(const TLangComponent& component);
// Sets the texts the class has; false for a class without texts.
bool SetLangTexts(TLangComponent& component, const QString& caption, const QString& hint);

// The store of the ticked components, in listing order.
void SaveLanguage(const std::vector<TLangComponent*>& ticked, TConfig& config);
// Applies a store to the forms owned by Root. Counts are cut at the last
// index present, so a damaged count cannot make a long loop.
void LoadLanguage(const TConfig& config, TLangComponent& root);
