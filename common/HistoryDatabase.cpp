#include "HistoryDatabase.h"

#include "NameLists.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

FieldDef longField(const QString& name)
{
    return {name, FieldType::Long, 4};
}

FieldDef integerField(const QString& name)
{
    return {name, FieldType::Integer, 2};
}

FieldDef textField(const QString& name, int size)
{
    return {name, FieldType::Text, size};
}

// User_Num, Data_Date and Data_Hour open every table that holds history rows.
QList<FieldDef> dayFields()
{
    return {longField(u"User_Num"_s), longField(u"Data_Date"_s), textField(u"Data_Hour"_s, 2)};
}

QList<FieldDef> alertSystemFields()
{
    QList<FieldDef> fields = dayFields();
    const auto levels = [&fields](const QString& device) {
        for (const QString& kind : {u"Given"_s, u"Taken"_s, u"Skipped"_s}) {
            for (int level = 1; level <= 5; ++level)
                fields << integerField(u"%1_L%2_%3"_s.arg(device).arg(level).arg(kind));
        }
    };
    levels(u"Key"_s);
    fields << integerField(u"Key_Work_Mins"_s) << longField(u"Keystrokes"_s);
    levels(u"Mouse"_s);
    fields << integerField(u"Mouse_Work_Mins"_s) << longField(u"Mouse_Seconds"_s)
           << integerField(u"StretchTimers_Given"_s) << integerField(u"Restarts"_s)
           << integerField(u"Settings_Cycled"_s) << integerField(u"Error_Keys"_s);
    return fields;
}

HistoryTable userNumTable(const QString& name, QList<FieldDef> fields)
{
    return {name, std::move(fields), u"User_Num_Ix"_s, u"User_Num"_s, false};
}

// A name list: indexed, primary and unique, on its name, or plainly on its id.
HistoryTable nameListTable(NameList list, bool indexedOnName)
{
    const NameListDef& def = nameListDef(list);
    FieldDef name = textField(def.nameColumn, 255);
    name.required = indexedOnName;
    const QString& indexed = indexedOnName ? def.nameColumn : def.idColumn;
    return {def.table, {integerField(def.idColumn), name}, indexed + u"_Ix"_s, indexed, indexedOnName};
}

QList<HistoryTable> makeTables()
{
    QList<HistoryTable> tables = {
        userNumTable(u"AlertSystem"_s, alertSystemFields()),
        userNumTable(u"ActivitySystem"_s, dayFields() << integerField(u"App_Id"_s) << integerField(u"Window_Id"_s)
                                                      << integerField(u"Proj_Id"_s) << integerField(u"Task_Id"_s)
                                                      << integerField(u"Key_Num"_s) << longField(u"Key_Count"_s)),
        userNumTable(u"UserNotes"_s, dayFields() << textField(u"Data_Minute"_s, 2) << integerField(u"BodyPart_Id"_s)
                                                 << integerField(u"Discomfort_Id"_s) << integerField(u"Note_Id"_s)),
        userNumTable(u"ProjectNotes"_s, dayFields() << textField(u"Data_Minute"_s, 2)
                                                    << integerField(u"Project_Id"_s) << integerField(u"Task_Id"_s)
                                                    << integerField(u"Note_Id"_s)),
        nameListTable(NameList::Applications, true),
        nameListTable(NameList::Projects, false),
        nameListTable(NameList::BodyParts, false),
        nameListTable(NameList::Windows, true),
        nameListTable(NameList::Discomforts, false),
        nameListTable(NameList::Tasks, false),
        nameListTable(NameList::Notes, false),
        nameListTable(NameList::Tools, false),
        userNumTable(u"QVSystemUsage"_s, dayFields() << integerField(u"Tool_Id"_s)),
    };
    // Index names are unique over a whole SQLite file: a name several tables share gets its
    // table's name in front.
    QHash<QString, int> uses;
    for (const HistoryTable& t : tables)
        ++uses[t.indexName];
    for (HistoryTable& t : tables) {
        if (uses.value(t.indexName) > 1)
            t.indexName = t.name + u'_' + t.indexName;
    }
    return tables;
}

Status createTable(Database& db, const HistoryTable& table)
{
    QStringList columns;
    for (const FieldDef& f : table.fields)
        columns << columnSql(f);
    if (DbStatus made = db.exec(u"CREATE TABLE %1 (%2)"_s.arg(table.name, columns.join(u", "_s))); !made)
        return made;
    return db.exec(u"CREATE %1INDEX %2 ON %3 (%4)"_s.arg(table.indexUnique ? u"UNIQUE "_s : QString(),
                                                          table.indexName, table.name, table.indexField));
}

} // namespace

const QList<HistoryTable>& historyTables()
{
    static const QList<HistoryTable> tables = makeTables();
    return tables;
}

Status CreateHistoryDatabase(const QString& path)
{
    return Database::createReplacing(path, [](Database& db) -> Status {
        Transaction t(db);
        for (const HistoryTable& table : historyTables()) {
            if (Status made = createTable(db, table); !made)
                return made;
        }
        return t.commit();
    });
}

} // namespace qv
