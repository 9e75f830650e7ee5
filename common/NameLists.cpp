/*
 * Maps names to small integer ids in the database's name lists. nameListDef gives each list's
 * table and column names. NameLookup loads a list's highest id and all its names into memory,
 * answers lookups from there, and appends an unknown name with the next id through a prepared
 * insert. NameLookups keeps at most one NameLookup per list, opened by openLists, and find fails
 * for a list never opened. The memory is read only at open and reload, so rows written by other
 * means are not seen until a reload.
 */
#include "NameLists.h"
#include "QueryRows.h"

#include "Strings.h"

#include <QSqlQuery>
#include <limits>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// Ids are qint16, so a list can give out ids up to 32767 and no further.
constexpr qint16 HighestId = std::numeric_limits<qint16>::max();

// The key under which a name is kept in memory: letters A to Z folded as the database's text
// comparison (COLLATE NOCASE) folds them, and nothing else.
QString comparisonKey(const QString& name)
{
    QString key = name;
    for (QChar& c : key) {
        // Only ASCII letters are folded, the way NOCASE folds them: "Dept" becomes "dept", while
        // "É" and "é" stay two keys.
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return key;
}

} // namespace

const NameListDef& nameListDef(NameList list)
{
    // The entries must follow the NameList enumerators' order, since the enumerator is the index;
    // at() throws for a value past the end.
    static const std::array<NameListDef, NameListCount> defs = {{
        {u"ApplicationsList"_s, u"App_Id"_s, u"App_Name"_s, u"App_Max"_s},
        {u"BodyPartsList"_s, u"BodyPart_Id"_s, u"BodyPart_Name"_s, u"BodyPart_Max"_s},
        {u"DiscomfortsList"_s, u"Discomfort_Id"_s, u"Discomfort_Name"_s, u"Discomfort_Max"_s},
        {u"NotesList"_s, u"Note_Id"_s, u"Note_Name"_s, u"Note_Max"_s},
        {u"ProjectsList"_s, u"Proj_Id"_s, u"Proj_Name"_s, u"Proj_Max"_s},
        {u"ProjectTasksList"_s, u"Task_Id"_s, u"Task_Name"_s, u"Task_Max"_s},
        {u"QVToolsList"_s, u"Tool_Id"_s, u"Tool_Name"_s, u"Tool_Max"_s},
        {u"WindowsList"_s, u"Window_Id"_s, u"Window_Name"_s, u"Window_Max"_s},
        {u"LocationsList"_s, u"Location_Id"_s, u"Location_Name"_s, u"Location_Max"_s},
        {u"PositionsList"_s, u"Position_Id"_s, u"Position_Name"_s, u"Position_Max"_s},
        {u"DepartmentsList"_s, u"Department_Id"_s, u"Department_Name"_s, u"Department_Max"_s},
    }};
    return defs.at(static_cast<std::size_t>(list));
}

struct NameLookup::State
{
    Database* db = nullptr;
    NameList list = NameList::Applications;
    // The highest id in the table; the next new name is given counter + 1.
    qint16 counter = 0;
    QSqlQuery insert;
    // Every name of the list (the first row of a name wins, as a search would find it), so
    // that a lookup needs no query and a new name costs one insert.
    QHash<QString, qint16> ids;

    Status load()
    {
        const NameListDef& def = nameListDef(list);
        auto highest =
            db->value(u"SELECT MAX(%1) AS %2 FROM %3"_s.arg(def.idColumn, def.maxAlias, def.table));
        if (!highest)
            return highest.status();
        // MAX over an empty table is NULL, so counter starts at 0 and the first new id is 1; a
        // table holding ids 1 to 7 gives counter 7.
        const qint64 value = highest->isNull() ? 0 : highest->toLongLong();
        if (value < 0 || value > HighestId)
            return Status::failure(
                u"%1 holds the id %2, outside 0 to %3."_s.arg(def.table).arg(value).arg(HighestId));
        counter = qint16(value);

        ids.clear();
        const DbStatus read =
            selectRows(*db, u"SELECT %1, %2 FROM %3 ORDER BY rowid"_s.arg(def.idColumn, def.nameColumn, def.table),
                           {}, [&](const QSqlQuery& row) {
                               // A row with a null name has no key and is left out of the map.
                               if (row.value(1).isNull())
                                   return;
                               const QString key = comparisonKey(row.value(1).toString());
                               if (!ids.contains(key))
                                   ids.insert(key, qint16(row.value(0).toInt()));
                           });
        if (!read) {
            // A part of the list is no list: a name it misses would be added again with a new id.
            ids.clear();
            return read;
        }
        return {};
    }
};

NameLookup::NameLookup(std::unique_ptr<State> state) : m_state(std::move(state)) {}
NameLookup::NameLookup(NameLookup&&) noexcept = default;
NameLookup& NameLookup::operator=(NameLookup&&) noexcept = default;
NameLookup::~NameLookup() = default;

Expected<NameLookup> NameLookup::open(Database& db, NameList list)
{
    auto state = std::make_unique<State>();
    state->db = &db;
    state->list = list;
    const NameListDef& def = nameListDef(list);
    auto insert =
        db.prepare(u"INSERT INTO %1 (%2, %3) VALUES (?, ?)"_s.arg(def.table, def.idColumn, def.nameColumn));
    if (!insert)
        return insert.status();
    state->insert = std::move(insert).value();
    if (Status loaded = state->load(); !loaded)
        return loaded;
    return NameLookup(std::move(state));
}

NameList NameLookup::list() const
{
    return m_state->list;
}

qint16 NameLookup::counter() const
{
    return m_state->counter;
}

Status NameLookup::reload()
{
    return m_state->load();
}

Expected<qint16> NameLookup::lookup(const QString& name)
{
    // An empty name stays an empty text (which the list may refuse), never a Null.
    QString key = trimBlanks(name);
    if (key.isNull())
        key = u""_s;
    const QString folded = comparisonKey(key);
    // "Sales " and "sales" both trim and fold to "sales", so the second finds the first's id
    // without a query.
    if (const auto found = m_state->ids.constFind(folded); found != m_state->ids.constEnd())
        return found.value();

    const NameListDef& def = nameListDef(m_state->list);
    // At 32767, counter + 1 would overflow qint16, so the list is reported full instead.
    if (m_state->counter == HighestId)
        return Expected<qint16>::failure(u"%1 is full: no id is left for \"%2\"."_s.arg(def.table, key));
    const qint16 id = qint16(m_state->counter + 1);
    if (const DbStatus stored = Database::run(m_state->insert, {int(id), key}); !stored)
        return Expected<qint16>::failure(u"%1 refused \"%2\": %3"_s.arg(def.table, key, stored.error()),
                                         stored.details());
    // The counter and the map change only after the insert succeeds, so after a refused insert the
    // next new name tries the same id again.
    m_state->counter = id;
    m_state->ids.insert(folded, id);
    return id;
}

Status NameLookups::openLists(std::initializer_list<NameList> lists)
{
    for (NameList list : lists) {
        auto& slot = m_lookups.at(static_cast<std::size_t>(list));
        // An open list is reloaded, not reopened: it keeps its prepared insert and picks up rows
        // written since it was loaded.
        if (slot) {
            if (Status reloaded = slot->reload(); !reloaded)
                return reloaded;
            continue;
        }
        auto opened = NameLookup::open(*m_db, list);
        if (!opened)
            return opened.status();
        slot = std::make_unique<NameLookup>(std::move(opened).value());
    }
    return {};
}

Status NameLookups::reloadAll()
{
    for (auto& slot : m_lookups) {
        if (!slot)
            continue;
        // The first failure stops the loop; lists after it keep their earlier contents, and the
        // failed list's map has been emptied by load.
        if (Status reloaded = slot->reload(); !reloaded)
            return reloaded;
    }
    return {};
}

NameLookup* NameLookups::lookup(NameList list)
{
    // Null for a list that openLists never opened.
    return m_lookups.at(static_cast<std::size_t>(list)).get();
}

Expected<qint16> NameLookups::find(NameList list, const QString& name)
{
    NameLookup* found = lookup(list);
    if (!found)
        return Expected<qint16>::failure(
            u"The list %1 was not opened before its first lookup."_s.arg(nameListDef(list).table));
    return found->lookup(name);
}

} // namespace qv
