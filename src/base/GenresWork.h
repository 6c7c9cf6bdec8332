#pragma once
// The genre and storage-box name lists of a base and their sections
// "Genres" and "Boxes" of the settings block.
//
// The genre list is kept sorted without regard to case and holds each name
// once; the box list keeps its order, since a film stores the index of its box.
#include <QSet>
#include <QString>
#include <QStringList>

class TConfig;

// Empties the list (it is sorted from then on through AddGenre).
void InitGenres(QStringList& genres);
void InitBoxes(QStringList& boxes);
// Inserts a genre name at its sorted place; a name already present (without
// regard to case) is not added again.
void AddGenre(QStringList& genres, const QString& name);
// A sorted list kept as AddGenre keeps it, with its names upper-cased in a
// hash beside it: adding a name that is already there, as the texts of most
// films of a base are, costs one look-up instead of a collator search.
class TLookupTexts {
public:
    void Add(const QString& name);
    const QStringList& List() const { return m_list; }

private:
    QStringList m_list;
    QSet<QString> m_keys; // Win1251::UpCase of every name
};

// The 23 genres and 15 boxes of a new base.
QStringList DefaultGenres();
QStringList DefaultBoxes();

// "Count", then "G" + i / "B" + i from 0.
void WriteGenres(TConfig& config, const QStringList& genres);
void ReadGenres(const TConfig& config, QStringList& genres);
void WriteBoxes(TConfig& config, const QStringList& boxes);
void ReadBoxes(const TConfig& config, QStringList& boxes);
