#pragma once

#include "Database.h"
#include "Result.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <array>
#include <initializer_list>
#include <memory>

namespace qv {

// The eleven name lists: a table pairing a 16-bit id with a name of at most 255 characters.
enum class NameList
{
    // TALYDATA.MDB
    Applications,
    BodyParts,
    Discomforts,
    Notes,
    Projects,
    Tasks,
    Tools,
    Windows,
    // MASTER.MDB
    Locations,
    Positions,
    Departments,
};
inline constexpr int NameListCount = 11;

struct NameListDef
{
    QString table;      // e.g. "ApplicationsList"
    QString idColumn;   // "App_Id"
    QString nameColumn; // "App_Name"
    QString maxAlias;   // "App_Max"
};
const NameListDef& nameListDef(NameList list);

// The lookup of one list on one open database, for the length of a job: finds a name or
// appends it with the next id. Names are stored trimmed of blanks and compared as the database
// compares text (letter case ignored). Found and added names are kept in memory, so a name met
// again costs no query. Not shared between threads: it belongs to its connection's thread.
class NameLookup
{
public:
    // Prepares the statements and sets the counter to the list's highest id (0 when empty).
    static Expected<NameLookup> open(Database& db, NameList list);

    NameLookup(NameLookup&&) noexcept;
    NameLookup& operator=(NameLookup&&) noexcept;
    ~NameLookup();

    NameList list() const;
    // The highest id the list holds or this lookup has given out.
    qint16 counter() const;
    // Reads the highest id again and forgets the names kept in memory, e.g. after the caller
    // rolled back a transaction that held appended names.
    Status reload();

    // The name's id: found, or appended as counter + 1. The counter rises only when the row
    // was stored: a name the list refuses (longer than 255 characters, or blank where the list
    // refuses empty text) or a full list (id 32767 given) fails and uses up no id.
    Expected<qint16> lookup(const QString& name);

private:
    struct State;
    explicit NameLookup(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// The lookups a job uses on one database, named as the system names them. Each list is opened
// by openLists() before its first lookup.
class NameLookups
{
public:
    explicit NameLookups(Database& db) : m_db(&db) {}

    // Opens (or, when open, reloads the counters of) the given lists.
    Status openLists(std::initializer_list<NameList> lists);
    // reload() of every open list: after a rollback of names appended since the last commit.
    Status reloadAll();
    NameLookup* lookup(NameList list);

    Expected<qint16> LookupAppId(const QString& name) { return find(NameList::Applications, name); }
    Expected<qint16> LookupBodyPartId(const QString& name) { return find(NameList::BodyParts, name); }
    Expected<qint16> LookupDiscomfortId(const QString& name) { return find(NameList::Discomforts, name); }
    Expected<qint16> LookupNoteId(const QString& name) { return find(NameList::Notes, name); }
    Expected<qint16> LookupProjectId(const QString& name) { return find(NameList::Projects, name); }
    Expected<qint16> LookupTaskId(const QString& name) { return find(NameList::Tasks, name); }
    Expected<qint16> LookupToolId(const QString& name) { return find(NameList::Tools, name); }
    Expected<qint16> LookupWindowId(const QString& name) { return find(NameList::Windows, name); }
    Expected<qint16> LookupLocationId(const QString& name) { return find(NameList::Locations, name); }
    Expected<qint16> LookupPositionId(const QString& name) { return find(NameList::Positions, name); }
    Expected<qint16> LookupDepartmentId(const QString& name) { return find(NameList::Departments, name); }

    Expected<qint16> find(NameList list, const QString& name);

private:
    Database* m_db;
    std::array<std::unique_ptr<NameLookup>, NameListCount> m_lookups;
};

} // namespace qv
