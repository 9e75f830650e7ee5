/*
 * Upgrades and fills the master user database under a network folder. ModifyMasterDatabase opens
 * the database for writing and, inside one transaction, runs one ALTER TABLE per builder column
 * and then the id-list statements. It drops each statement's own result, so only opening,
 * beginning and committing decide what it returns. UpdateMasterDatabase reads four-text records
 * through a ListReader and finds each record's user. It turns the three names into ids through
 * NameLookups, which may append new names, and stores the ids on the user's row. Per-record
 * problems go into the report, and the import moves on.
 */
#include "MasterUpgrade.h"

#include "Database.h"
#include "ListInput.h"
#include "NameLists.h"
#include "common/files/Paths.h"
#include "UserDatabase.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// The builder's own types for the columns it adds: no date type, no zero-length settings.
const QList<FieldDef>& builderUpgradeFields()
{
    // The ALTER statements run in this order; a column that is already present fails its own
    // statement only, and the rest still run.
    static const QList<FieldDef> fields = {
        {u"Location_Id"_s, FieldType::Integer, 2}, {u"Department_Id"_s, FieldType::Integer, 2},
        {u"Position_Id"_s, FieldType::Integer, 2}, {u"LastRunDate"_s, FieldType::Text, 20},
        {u"SystemVer"_s, FieldType::Text, 10},     {u"NetLoggingOff"_s, FieldType::Text, 1},
    };
    return fields;
}

struct UserDefsRecord
{
    QString userId;
    QString location;
    QString department;
    QString position;
};

// The next record of four fields; fails when the file ends inside it.
Expected<UserDefsRecord> readRecord(ListReader& reader)
{
    UserDefsRecord record;
    // Fields are filled in file order (user id, location, department, position); if the text runs
    // out at any of the four, the partly filled record is dropped.
    for (QString* field : {&record.userId, &record.location, &record.department, &record.position}) {
        auto text = reader.nextText();
        if (!text)
            return Expected<UserDefsRecord>::failure(u"the file ends inside the record"_s);
        *field = text.value();
    }
    return record;
}

} // namespace

Status ModifyMasterDatabase(const QString& netDir)
{
    auto opened = openUserDatabaseForWriting(databasePath(netDir, MasterDbFileName));
    if (!opened)
        return opened.status();
    Database& db = opened.value();
    // One transaction, in which the file first proves to be a user database. Each statement stands
    // alone: most fail only because their column, table or index exists.
    Transaction t(db);
    if (!t.begun())
        return t.begun();
    for (const FieldDef& field : builderUpgradeFields())
        db.exec(u"ALTER TABLE Users ADD COLUMN "_s + columnSql(field));
    for (const QString& sql : idListStatements())
        db.exec(sql);
    // Nothing reaches the file unless the commit succeeds, and the commit's status is the
    // function's result.
    return t.commit();
}

Expected<UserDefsReport> UpdateMasterDatabase(const QString& netDir)
{
    UserDefsReport report;
    const QString defsPath = databasePath(netDir, UserDefsFileName);
    // A read error fails the import; an absent file gives an empty optional, and the report
    // returns with fileFound false before the database is opened.
    auto defs = ListReader::openIfThere(defsPath, ListFileBound);
    if (!defs)
        return defs.status();
    if (!defs.value())
        return report;
    report.fileFound = true;
    std::optional<ListReader>& reader = defs.value();
    auto opened = UserDatabase::open(databasePath(netDir, MasterDbFileName));
    if (!opened)
        return opened.status();
    UserDatabase& users = opened.value();
    NameLookups lookups(users.database());
    // All three lists are loaded (or reloaded if already open) before the first record, so an
    // unreadable list fails the whole import before any row changes.
    if (Status lists = lookups.openLists({NameList::Locations, NameList::Positions, NameList::Departments});
        !lists)
        return lists;

    while (!reader.value().atEnd()) {
        // The count goes up before the read so that a failure carries its record's number; a
        // record cut short ends the loop, keeping the rows already stored.
        ++report.records;
        auto record = readRecord(reader.value());
        if (!record) {
            report.failures << u"record %1: %2"_s.arg(report.records).arg(record.error());
            break;
        }
        const UserDefsRecord& r = record.value();
        const QString where = u"record %1 (%2): "_s.arg(report.records).arg(r.userId);
        auto user = users.findByUserId(r.userId);
        if (!user) {
            report.failures << where + user.error();
            continue;
        }
        // A null user means no Users row has that id; it is listed in unknownIds, not as a
        // failure.
        if (!user.value()) {
            report.unknownIds << r.userId;
            continue;
        }
        // Location, department, position: the order of the file's fields.
        const std::pair<NameList, QString> names[] = {{NameList::Locations, r.location},
                                                      {NameList::Departments, r.department},
                                                      {NameList::Positions, r.position}};
        std::array<qint16, 3> ids{};
        QString failed;
        // The loop stops at the first name that cannot be found or added. Names looked up before
        // it may already be appended to their lists, even though this user's row is not updated.
        for (std::size_t i = 0; i < ids.size() && failed.isEmpty(); ++i) {
            auto id = lookups.find(names[i].first, names[i].second);
            if (id)
                ids[i] = id.value();
            else
                failed = id.error();
        }
        if (!failed.isEmpty()) {
            report.failures << where + failed;
            continue;
        }
        // ids holds the file's order (location, department, position); the arguments pass them as
        // location, position, department.
        if (DbStatus stored = users.setListIds(user.value()->rowId, ids[0], ids[2], ids[1]); !stored) {
            report.failures << where + stored.error();
            continue;
        }
        ++report.updated;
    }
    return report;
}

} // namespace qv
