/*
 * Keeps a list model of film records and their display titles in two parallel containers, m_films
 * and m_titles, which every method keeps the same length and row order. SetFilms builds the titles
 * once, sorts them by collator sort keys and resets the model. SetOriginal rebuilds the titles in
 * place and signals a data change. ForgetFilms rebuilds both containers without the freed films.
 * data serves only the display role from the cached titles, so a shown title changes only through
 * these methods.
 */
#include "base/FilmTitleModel.h"

#include "base/FilmModel.h"
#include "base/FilmRelease.h"
#include "base/FriendsWork.h"

#include <QCollatorSortKey>
#include <algorithm>
#include <numeric>

TFilmTitleModel::TFilmTitleModel(QObject* parent) : QAbstractListModel(parent) {}

void TFilmTitleModel::SetFilms(std::vector<TFilmType*> films, bool original) {
    beginResetModel();
    m_original = original;
    // Each title's sort key once, then a sort of indexes by key.
    const QCollator& collator = DisplayCollator();
    std::vector<QString> titles;
    std::vector<QCollatorSortKey> keys;
    titles.reserve(films.size());
    keys.reserve(films.size());
    for (const TFilmType* film : films) {
        titles.push_back(FriendFilmTitle(*film, original));
        keys.push_back(collator.sortKey(titles.back()));
    }
    std::vector<size_t> order(films.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // The stable sort keeps films whose keys compare equal in the order they were passed in, so
    // two films with the same title keep their input order.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
    m_films.clear();
    m_films.reserve(films.size());
    m_titles.clear();
    m_titles.reserve(qsizetype(films.size()));
    for (size_t i : order) {
        m_films.push_back(films[i]);
        m_titles.push_back(titles[i]);
    }
    endResetModel();
}

void TFilmTitleModel::SetOriginal(bool original) {
    m_original = original;
    // Rows keep their positions and only their texts change, so after switching the kind of title
    // the rows stay in the order of the previous kind.
    for (size_t i = 0; i < m_films.size(); ++i)
        m_titles[qsizetype(i)] = FriendFilmTitle(*m_films[i], original);
    if (!m_films.empty())
        emit dataChanged(index(0), index(int(m_films.size()) - 1), {Qt::DisplayRole});
}

void TFilmTitleModel::Clear() {
    beginResetModel();
    m_films.clear();
    m_titles.clear();
    endResetModel();
}

bool TFilmTitleModel::ForgetFilms(const TFreedFilms& freed) {
    std::vector<size_t> kept;
    for (size_t i = 0; i < m_films.size(); ++i)
        if (!freed.Contains(m_films[i]))
            kept.push_back(i);
    // When no row is dropped the method returns without a reset, so attached views keep their
    // current state.
    if (kept.size() == m_films.size())
        return false;
    beginResetModel();
    std::vector<TFilmType*> films;
    QStringList titles;
    films.reserve(kept.size());
    titles.reserve(qsizetype(kept.size()));
    for (size_t i : kept) {
        films.push_back(m_films[i]);
        titles.push_back(m_titles[qsizetype(i)]);
    }
    m_films = std::move(films);
    m_titles = std::move(titles);
    endResetModel();
    return true;
}

int TFilmTitleModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_films.size());
}

QVariant TFilmTitleModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_films.size()))
        return {};
    if (role == Qt::DisplayRole)
        return m_titles[index.row()];
    return {};
}

TFilmType* TFilmTitleModel::FilmAt(int row) const {
    return row >= 0 && row < int(m_films.size()) ? m_films[size_t(row)] : nullptr;
}
