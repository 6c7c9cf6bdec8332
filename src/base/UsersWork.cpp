// The friends INI file: the friends of a base with their cards, and per
// friend the films lent to it, named by their first original and second
// titles.
#include "base/CFGWorks.h"

#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/FriendsWork.h"

#include <QDir>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

const QString UsersSection = QStringLiteral("Users");

QString Key(const char* name, int index) {
    return QString::fromLatin1(name) + QString::number(index);
}

QString FilmsSection(int index) {
    return Key("Films", index);
}

// The card's text keys and fields, in file order after "ID", "Birth", "Sex".
const char* const CardKeys[9] = {"Name",     "Home",  "HomePhone", "WorkPhone", "SotPhone",
                                 "FaxPhone", "Email", "WEB",       "ICQ"};
QString TOneFriend::*const CardFields[9] = {
    &TOneFriend::Name,      &TOneFriend::HomeAddress, &TOneFriend::HomePhone,
    &TOneFriend::WorkPhone, &TOneFriend::MobilePhone, &TOneFriend::Fax,
    &TOneFriend::EMail,     &TOneFriend::WebAddress,  &TOneFriend::ICQ,
};

struct TListedFilm {
    QString Original;
    QString Second;
    TDateTime Date = 0;
};

} // namespace

TCFGWork::TCFGWork(const QString& FileName, TFilmClass& Base)
    : TCFGWork(FileName, static_cast<TBaseSettings&>(Base)) {
    m_base = &Base;
}

void TCFGWork::SaveUsers() {
    const std::vector<TOneFriend>& friends = m_settings.Friends;
    // The films of each friend in one pass over the base.
    std::unordered_map<int32_t, std::vector<const TFilmType*>> lent;
    if (m_base)
        for (const auto& film : m_base->Films)
            if (film->LentTo != 0 && InCollection(*film))
                lent[film->LentTo].push_back(film.get());

    m_ini.WriteInteger(UsersSection, QStringLiteral("Count"), int32_t(friends.size()));
    for (int i = 0; i < int(friends.size()); ++i) {
        const TOneFriend& f = friends[size_t(i)];
        m_ini.WriteInteger(UsersSection, Key("ID", i), f.Id);
        m_ini.WriteString(UsersSection, Key("Birth", i), FriendDateText(f.Birthday));
        m_ini.WriteInteger(UsersSection, Key("Sex", i), f.Sex);
        for (int k = 0; k < 9; ++k)
            m_ini.WriteString(UsersSection, Key(CardKeys[k], i), f.*CardFields[k]);
    }
    std::unordered_set<int32_t> written;
    for (int i = 0; i < int(friends.size()); ++i) {
        const QString section = FilmsSection(i);
        int k = 0;
        // Two friends with one id list its films once, under the first.
        if (written.insert(friends[size_t(i)].Id).second)
            for (const TFilmType* film : lent[friends[size_t(i)].Id]) {
                m_ini.WriteString(section, Key("Original_0_", k), film->OriginalTitles.Get(0));
                m_ini.WriteString(section, Key("Second_0_", k), film->TranslatedTitles.Get(0));
                m_ini.WriteString(section, Key("Date_", k), FriendDateText(film->LentDate));
                ++k;
            }
        m_ini.WriteInteger(section, QStringLiteral("Count"), k);
    }
}

namespace {

// A date of the file: missing reads as now; a text that is no date stops
// the import with its place named.
TDateTime ReadDate(const TProfileIni& ini, const QString& section, const QString& key) {
    if (!ini.ValueExists(section, key))
        return Now();
    const QString text = ini.ReadString(section, key, QString());
    TDateTime value = 0;
    if (!ParseFriendDate(text, value))
        throw EConvertError(QStringLiteral("Раздел \"%1\", ключ \"%2\": \"%3\" не является датой.")
                                .arg(section, key, text));
    return value;
}

} // namespace

void TCFGWork::LoadUsers() {
    if (!m_ini.SectionExists(UsersSection))
        throw ENoBaseSettings(QStringLiteral("В файле %1 нет списка друзей.")
                                  .arg(QDir::toNativeSeparators(m_ini.FileName())));
    // The whole file first: a value that does not read changes nothing.
    QStringList userKeys{"ID", "Birth", "Sex"};
    for (const char* k : CardKeys)
        userKeys << QString::fromLatin1(k);
    const int32_t count = m_ini.ReadInteger(UsersSection, QStringLiteral("Count"), -1);
    std::vector<TOneFriend> friends;
    std::vector<std::vector<TListedFilm>> listed;
    for (const int32_t i : ItemIndices(UsersSection, std::max(count, 0) - 1, userKeys)) {
        TOneFriend f;
        f.Id = m_ini.ReadInteger(UsersSection, Key("ID", i), 0);
        f.Birthday = ReadDate(m_ini, UsersSection, Key("Birth", i));
        const int32_t sex = m_ini.ReadInteger(UsersSection, Key("Sex", i), 0);
        f.Sex = sex == 1 ? 1 : 0;
        for (int k = 0; k < 9; ++k)
            f.*CardFields[k] = m_ini.ReadString(UsersSection, Key(CardKeys[k], i), QString());
        friends.push_back(std::move(f));

        const QString section = FilmsSection(i);
        const int32_t films = m_ini.ReadInteger(section, QStringLiteral("Count"), 0);
        std::vector<TListedFilm> list;
        for (const int32_t k :
             ItemIndices(section, std::max(films, 0) - 1, {"Original_0_", "Second_0_", "Date_"}))
            list.push_back({m_ini.ReadString(section, Key("Original_0_", k), QString()),
                            m_ini.ReadString(section, Key("Second_0_", k), QString()),
                            ReadDate(m_ini, section, Key("Date_", k))});
        listed.push_back(std::move(list));
    }

    // A bad or repeated id takes a free one; its films follow it.
    RepairFriendIds(friends, m_base ? &m_base->Films : nullptr);

    m_settings.Friends = std::move(friends);
    if (!m_base)
        return;
    std::vector<TListedPair> pairs;
    for (size_t i = 0; i < listed.size(); ++i)
        for (TListedFilm& l : listed[i])
            pairs.push_back(
                {std::move(l.Original), std::move(l.Second), m_settings.Friends[i].Id, l.Date});
    if (LendListedFilms(m_base->Films, pairs))
        m_base->SetModified(true);
}
