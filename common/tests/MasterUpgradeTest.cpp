/*
 * Tests the import of user places from "UserDefs.Prn" into an upgraded master database. Each
 * record names a user id, then a location, a department and a position. The import matches the id
 * to a user row and each name to its list, where a new name takes the next id. Before each test
 * the fixture creates two users and upgrades the database. The helpers read back a user's three
 * names and a list's rows.
 */
#include "common/MasterUpgrade.h"

#include "common/UserDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::Database;

namespace {

class UserDefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two named users and an empty third record. ModifyMasterDatabase upgrades the tables that
        // the import writes to.
        ASSERT_TRUE(qv::createMasterDatabase(netDir(), {{0, u"Smith"_s, {}, u"Ann"_s, {}, u"AB000123"_s},
                                                        {0, u"Jones"_s, {}, u"Bo"_s, {}, u"CD000456"_s},
                                                        {}}));
        ASSERT_TRUE(qv::ModifyMasterDatabase(netDir()));
    }

    QString netDir() const { return m_dir.path() + u'/'; }

    void writeDefs(const QByteArray& text)
    {
        QFile f(m_dir.filePath(u"UserDefs.Prn"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    qv::UserDefsReport import()
    {
        // A failed import still returns an empty report, so the test goes on to its own checks
        // after the failure is logged.
        auto report = qv::UpdateMasterDatabase(netDir());
        EXPECT_TRUE(report.ok()) << report.error().toStdString();
        return report.ok() ? report.value() : qv::UserDefsReport();
    }

    // "location/department/position" names of a user.
    QString placeOf(const QString& userId)
    {
        // LEFT joins keep a user without a place, each missing name shown as "-".
        auto db = Database::open(m_dir.filePath(u"MASTER.MDB"_s));
        auto v = db.value().value(
            u"SELECT coalesce(l.Location_Name, '-') || '/' || coalesce(d.Department_Name, '-') || '/' || "
            u"coalesce(p.Position_Name, '-') FROM Users u "
            u"LEFT JOIN LocationsList l ON l.Location_Id = u.Location_Id "
            u"LEFT JOIN DepartmentsList d ON d.Department_Id = u.Department_Id "
            u"LEFT JOIN PositionsList p ON p.Position_Id = u.Position_Id WHERE u.User_Id = ?"_s,
            {userId});
        return v.value().toString();
    }

    QStringList list(const QString& table)
    {
        auto db = Database::open(m_dir.filePath(u"MASTER.MDB"_s));
        auto q = db.value().select(u"SELECT * FROM "_s + table + u" ORDER BY 1"_s);
        QStringList rows;
        while (q.value().next())
            rows << q.value().value(0).toString() + u'=' + q.value().value(1).toString();
        return rows;
    }

    QTemporaryDir m_dir;
};

TEST_F(UserDefsTest, MissingFileChangesNothing)
{
    const qv::UserDefsReport report = import();
    EXPECT_FALSE(report.fileFound);
    EXPECT_EQ(report.records, 0);
    EXPECT_EQ(placeOf(u"AB000123"_s), u"-/-/-"_s);
}

TEST_F(UserDefsTest, IdsMatchWithoutCaseUnknownIdsAreSkippedAndTheLastRecordWins)
{
    writeDefs("\"ab000123\",\"North\",\"Sales\",\"Clerk\"\r\n"
              "\"zz999999\",\"Ghost Town\",\"Nowhere\",\"Nobody\"\r\n"
              "\"CD000456\",\"North\",\"Finance\",\"Manager\"\r\n"
              "\"AB000123\",\"South\",\"Sales\",\"Lead\"\r\n");
    // Four records are read and three applied; the unknown id is only listed. AB000123, matched in
    // lower case, is set twice, and its later record gives "South/Sales/Lead". Names take ids in
    // the order first met, and "Clerk" stays in its list though no user holds it now.
    const qv::UserDefsReport report = import();
    EXPECT_TRUE(report.fileFound);
    EXPECT_EQ(report.records, 4);
    EXPECT_EQ(report.updated, 3);
    EXPECT_EQ(report.unknownIds, QStringList{u"zz999999"_s});
    EXPECT_TRUE(report.failures.isEmpty()) << report.failures.join(u"; "_s).toStdString();

    EXPECT_EQ(placeOf(u"AB000123"_s), u"South/Sales/Lead"_s);
    EXPECT_EQ(placeOf(u"CD000456"_s), u"North/Finance/Manager"_s);
    EXPECT_EQ(list(u"LocationsList"_s), (QStringList{u"1=North"_s, u"2=South"_s}));
    EXPECT_EQ(list(u"DepartmentsList"_s), (QStringList{u"1=Sales"_s, u"2=Finance"_s}));
    EXPECT_EQ(list(u"PositionsList"_s), (QStringList{u"1=Clerk"_s, u"2=Manager"_s, u"3=Lead"_s}));

    // A second run finds every name again.
    EXPECT_EQ(import().updated, 3);
    EXPECT_EQ(list(u"PositionsList"_s).size(), 3);
    EXPECT_EQ(placeOf(u"AB000123"_s), u"South/Sales/Lead"_s);
}

TEST_F(UserDefsTest, AFailedRecordIsListedAndTheImportGoesOn)
{
    const QByteArray tooLong(300, 'x');
    writeDefs("\"AB000123\",\"" + tooLong +
              "\",\"Sales\",\"Clerk\"\r\n"
              "\"CD000456\",\"North\",\"Finance\",\"Manager\"\r\n"
              "\"AB000123\",\"South\"\r\n");
    // The 300-character location refuses record 1, and record 3 has only two fields. Only record 2
    // is applied, so AB000123 keeps no place.
    const qv::UserDefsReport report = import();
    EXPECT_EQ(report.updated, 1);
    ASSERT_EQ(report.failures.size(), 2);
    EXPECT_TRUE(report.failures.at(0).startsWith(u"record 1 (AB000123)"_s))
        << report.failures.at(0).toStdString();
    EXPECT_TRUE(report.failures.at(1).startsWith(u"record 3"_s)) << report.failures.at(1).toStdString();
    EXPECT_EQ(placeOf(u"AB000123"_s), u"-/-/-"_s);
    EXPECT_EQ(placeOf(u"CD000456"_s), u"North/Finance/Manager"_s);
    // The refused name used up no id.
    EXPECT_EQ(list(u"LocationsList"_s), QStringList{u"1=North"_s});
}

TEST_F(UserDefsTest, AMissingDatabaseFails)
{
    writeDefs("\"AB000123\",\"North\",\"Sales\",\"Clerk\"\r\n");
    ASSERT_TRUE(QFile::remove(m_dir.filePath(u"MASTER.MDB"_s)));
    // With MASTER.MDB removed the import fails, and it creates no new database in its place.
    EXPECT_FALSE(qv::UpdateMasterDatabase(netDir()).ok());
    EXPECT_FALSE(QFile::exists(m_dir.filePath(u"MASTER.MDB"_s)));
}

} // namespace
