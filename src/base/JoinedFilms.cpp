#include "base/JoinedFilms.h"

#include "base/DiskIndex.h"
#include "base/FilmClass.h"

#include <exception>

TJoinedFilmsGuard::TJoinedFilmsGuard(TFilmClass& base)
    : m_base(base), m_firstNew(base.Films.size()), m_unwinding(std::uncaught_exceptions()) {}

TJoinedFilmsGuard::~TJoinedFilmsGuard() {
    if (std::uncaught_exceptions() == m_unwinding || m_base.Films.size() <= m_firstNew)
        return;
    // The failure itself is what the user is told: a second one here leaves
    // the rest undone. The mark comes first, it cannot fail.
    try {
        m_base.SetModified(true);
        std::vector<TFilmType*> joined;
        joined.reserve(m_base.Films.size() - m_firstNew);
        for (size_t i = m_firstNew; i < m_base.Films.size(); ++i)
            joined.push_back(m_base.Films[i].get());
        // Listed once under each number, whether or not the step listed them.
        // Nothing is taken out first: should this fail too, the films the
        // step listed stay listed.
        AddMissingFilmsToDiskIndex(&m_base.DiskIndex, joined);
        m_base.ShowJoinedFilms(joined);
    } catch (...) {
    }
}
