#pragma once
// A sorted list of films shown by one of their titles, for the friends
// manager and the lent-films panel: a model over the film records (not
// owned), one row per film, sorted with the display collator.
#include "base/FilmTypes.h"

#include <QAbstractListModel>
#include <QStringList>
#include <vector>

class TFreedFilms;

class TFilmTitleModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TFilmTitleModel(QObject* parent = nullptr);

    // Replaces the rows by these films, sorted by the title of the kind.
    void SetFilms(std::vector<TFilmType*> films, bool original);
    // Shows the other kind of title, keeping the rows in place.
    void SetOriginal(bool original);
    void Clear();
    // Drops the rows of films about to be freed; true when any went.
    bool ForgetFilms(const TFreedFilms& freed);
    bool Original() const { return m_original; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    TFilmType* FilmAt(int row) const;
    const std::vector<TFilmType*>& Films() const { return m_films; }
    // The titles in row order (what the incremental search reads).
    const QStringList& Titles() const { return m_titles; }

private:
    std::vector<TFilmType*> m_films;
    QStringList m_titles;
    bool m_original = false;
};
