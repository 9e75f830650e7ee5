/*
 * Tests how a save or print destination is judged against a site: which names count as the site's
 * databases or settings, which files are refused for their contents, and which may be written. The
 * fixture builds a temporary site, and each check goes through checkSaveTarget or checkPrintTarget
 * with the SiteDatabases that inNetwork derives from the net folder. A refusal always reads
 * "<path> is <what>; choose another name.", and every case also confirms that judging a path
 * leaves its bytes as they were.
 */
#include "common/files/SaveTarget.h"

#include "TempFolder.h"
#include "common/Database.h"
#include "common/GroupFile.h"
#include "common/HistoryDatabase.h"
#include "common/UserDatabase.h"

#include <QFile>

using namespace Qt::StringLiterals;
using qv::SaveKind;

namespace {

// A site: NETDIR "net/" with its user, history and group files, the posture databases beside it
// in "Vintrelo/", no survey database, and the other files a save may meet.
class SaveTarget : public ::testing::Test
{
protected:
    // The net folder must exist before the three create calls write into it. An ASSERT here ends
    // the test before any case runs on a half-built site.
    void SetUp() override
    {
        dir.mkdir(u"net"_s);
        ASSERT_TRUE(qv::UserDatabase::create(net(u"MASTER.MDB"_s)).ok());
        ASSERT_TRUE(qv::CreateHistoryDatabase(net(u"TALYDATA.MDB"_s)).ok());
        ASSERT_TRUE(qv::GroupFile::create(net(u"Office.GRP"_s)).ok());
        // A table is made in each file so that it holds written database content, which is what
        // the "an SQLite database" refusal for other.db relies on.
        for (const QString& name : {u"Vintrelo/Vintrelo.MDB"_s, u"Vintrelo/ObserverVintrelo.MDB"_s,
                                    u"net/other.db"_s, u"net/Alt.mdb"_s}) {
            // The path is "Vintrelo" or "net". The second is already there from above, which mkdir
            // accepts.
            dir.mkdir(QFileInfo(name).path());
            auto db = qv::Database::create(dir.path(name));
            ASSERT_TRUE(db.ok() && db.value().exec(u"CREATE TABLE t (x)"_s).ok()) << name.toStdString();
        }
        dir.write(u"net/old.csv"_s, "\"Report\"\r\n");
        // This file begins with "SQLite format 3" followed by a space instead of a NUL byte. So it
        // is not a database by the sixteen-byte header test below, and its case expects the save
        // to be allowed.
        dir.write(u"net/notes.txt"_s, "SQLite format 3 notes, no database\r\n");
        dir.write(u"net/QVNET.INI"_s, "[MAIN]\r\n");
        dir.write(u"net/Weekly.RPT"_s, "1\r\n");
        // The links let cases show that a path is judged by where it leads: history.csv is refused
        // as the history database, weekly.csv as an analysis, and netlink reaches the history
        // database through a linked folder.
        ASSERT_TRUE(QFile::link(net(u"TALYDATA.MDB"_s), net(u"history.csv"_s)));
        ASSERT_TRUE(QFile::link(net(u"Weekly.RPT"_s), net(u"weekly.csv"_s)));
        ASSERT_TRUE(QFile::link(dir.path(u"net"_s), dir.path(u"netlink"_s)));
    }

    QString net(const QString& name) const { return dir.path(u"net/"_s + name); }
    // The folder is passed with a trailing slash here and without one in the first test, so both
    // spellings are in use.
    qv::SiteDatabases site(const QString& userDbName = u"MASTER.MDB"_s) const
    {
        return qv::SiteDatabases::inNetwork(dir.path(u"net/"_s), userDbName);
    }

    TempFolder dir;
};

// The user database comes back in the spelling stored on disk even though "master.mdb" was asked
// for. The survey path is given although no such file exists, and the posture databases are the
// two files in Vintrelo beside net, in that order. An empty folder yields no paths at all.
TEST_F(SaveTarget, TheSitesDatabasesLieInAndBesideNetDir)
{
    const qv::SiteDatabases s = qv::SiteDatabases::inNetwork(dir.path(u"net"_s), u"master.mdb"_s);
    EXPECT_EQ(s.user, net(u"MASTER.MDB"_s)) << "the stored spelling of an existing file";
    EXPECT_EQ(s.history, net(u"TALYDATA.MDB"_s));
    EXPECT_EQ(s.survey, net(u"SURVEY.MDB"_s));
    EXPECT_EQ(s.posture, (QStringList{dir.path(u"Vintrelo/Vintrelo.MDB"_s),
                                      dir.path(u"Vintrelo/ObserverVintrelo.MDB"_s)}));
    const qv::SiteDatabases none = qv::SiteDatabases::inNetwork({}, u"MASTER.MDB"_s);
    EXPECT_TRUE(none.user.isEmpty() && none.history.isEmpty() && none.survey.isEmpty() &&
                none.posture.isEmpty());
}

TEST_F(SaveTarget, RefusesTheSitesFilesAndOtherDatabasesOnly)
{
    // userDbName defaults to MASTER.MDB. Only the two Alt.mdb cases override it, and even then
    // MASTER.MDB is still refused.
    const struct
    {
        const char* name;
        QString path; // relative to the temporary folder
        SaveKind kind;
        QString what; // what the refusal calls the file; empty when the save may write it
        QString userDbName = u"MASTER.MDB"_s;
    } cases[] = {
        {"user database, text", u"net/MASTER.MDB"_s, SaveKind::OtherFile, u"the site's user database"_s},
        {"user database in other letter case, group", u"net/master.mdb"_s, SaveKind::GroupFile,
         u"the site's user database"_s},
        {"alternate user database", u"net/Alt.mdb"_s, SaveKind::GroupFile, u"the site's user database"_s,
         u"Alt.mdb"_s},
        {"MASTER.MDB beside an alternate one, which the builder upgrades", u"net/MASTER.MDB"_s,
         SaveKind::OtherFile, u"the site's user database"_s, u"Alt.mdb"_s},
        {"history database, group", u"net/TALYDATA.MDB"_s, SaveKind::GroupFile,
         u"the site's history database"_s},
        {"history database through a linked folder", u"netlink/talydata.mdb"_s, SaveKind::OtherFile,
         u"the site's history database"_s},
        {"link to the history database", u"net/history.csv"_s, SaveKind::OtherFile,
         u"the site's history database"_s},
        {"survey database, even before it exists", u"net/Survey.mdb"_s, SaveKind::GroupFile,
         u"the site's survey database"_s},
        {"posture database", u"Vintrelo/Vintrelo.MDB"_s, SaveKind::OtherFile,
         u"the site's posture database"_s},
        {"evaluators' posture database", u"Vintrelo/OBSERVERVINTRELO.MDB"_s, SaveKind::GroupFile,
         u"the site's posture database"_s},
        {"other database, group", u"net/other.db"_s, SaveKind::GroupFile, u"an SQLite database"_s},
        {"other database, text", u"net/other.db"_s, SaveKind::OtherFile, u"an SQLite database"_s},
        {"group file, group", u"net/Office.GRP"_s, SaveKind::GroupFile, {}},
        {"group file, text", u"net/office.grp"_s, SaveKind::OtherFile, u"an SQLite database"_s},
        {"network settings", u"net/QVNET.INI"_s, SaveKind::OtherFile, u"the network settings file"_s},
        {"log-check settings, any case", u"ini/logcheck.ini"_s, SaveKind::OtherFile,
         u"the log-check settings file"_s},
        {"network settings anywhere, any case, group", u"qvnet.ini"_s, SaveKind::GroupFile,
         u"the network settings file"_s},
        {"analysis", u"net/Weekly.RPT"_s, SaveKind::GroupFile, u"an analysis"_s},
        {"new analysis name", u"net/x.rpt"_s, SaveKind::OtherFile, u"an analysis"_s},
        {"link to an analysis", u"net/weekly.csv"_s, SaveKind::OtherFile, u"an analysis"_s},
        {"batch", u"net/Monday.Rpb"_s, SaveKind::OtherFile, u"a batch"_s},
        {"graph settings", u"net/Samples/Weekly.GSP"_s, SaveKind::OtherFile, u"graph settings"_s},
        {"earlier export", u"net/old.csv"_s, SaveKind::OtherFile, {}},
        {"earlier export, group", u"net/old.csv"_s, SaveKind::GroupFile, {}},
        {"text that begins like a database", u"net/notes.txt"_s, SaveKind::OtherFile, {}},
        {"new file", u"net/new.csv"_s, SaveKind::OtherFile, {}},
        {"new group", u"net/Team.GRP"_s, SaveKind::GroupFile, {}},
        {"report named like the database", u"net/TALYDATA.MDB.CSV"_s, SaveKind::OtherFile, {}},
    };
    // The kind can change the answer for the same file: Office.GRP is accepted as a GroupFile save
    // but refused as "an SQLite database" as an OtherFile save. Names match whole, in any case, so
    // TALYDATA.MDB.CSV passes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.path(c.path);
        const QByteArray before = qv::test::readBytes(path);
        const qv::Status checked = qv::checkSaveTarget(path, c.kind, site(c.userDbName));
        if (c.what.isEmpty()) {
            EXPECT_TRUE(checked.ok()) << checked.error().toStdString();
        } else {
            // For example, net/Alt.mdb gives "<temp>/net/Alt.mdb is the site's user database;
            // choose another name."
            EXPECT_EQ(checked.error(), path + u" is "_s + c.what + u"; choose another name."_s);
        }
        // This also holds for paths that do not exist, such as net/new.csv, so the check creates
        // no file.
        EXPECT_EQ(qv::test::readBytes(path), before) << "the check changes nothing";
    }
}

// With an empty SiteDatabases no name belongs to a site. TALYDATA.MDB is then refused only for its
// SQLite contents, and a group file saved as a group is allowed.
TEST_F(SaveTarget, WithoutANetworkOnlyTheFileItselfCounts)
{
    EXPECT_EQ(qv::checkSaveTarget(net(u"TALYDATA.MDB"_s), SaveKind::OtherFile, {}).error(),
              net(u"TALYDATA.MDB"_s) + u" is an SQLite database; choose another name."_s);
    EXPECT_TRUE(qv::checkSaveTarget(net(u"Office.GRP"_s), SaveKind::GroupFile, {}).ok());
}

// An empty path stands for a printer and passes. A file path is judged as an OtherFile save would
// be: Office.GRP is refused for being an SQLite database, while old.csv may be overwritten.
TEST_F(SaveTarget, APrintoutIsCheckedOnlyWhenItGoesIntoAFile)
{
    EXPECT_TRUE(qv::checkPrintTarget({}, site()).ok()) << "a printer";
    EXPECT_EQ(qv::checkPrintTarget(net(u"TALYDATA.MDB"_s), site()).error(),
              net(u"TALYDATA.MDB"_s) + u" is the site's history database; choose another name."_s);
    EXPECT_EQ(qv::checkPrintTarget(net(u"Office.GRP"_s), site()).error(),
              net(u"Office.GRP"_s) + u" is an SQLite database; choose another name."_s);
    EXPECT_TRUE(qv::checkPrintTarget(net(u"old.csv"_s), site()).ok());
}

// The header is "SQLite format 3" plus a NUL byte, sixteen bytes in all. The length 20 is passed
// because building from a plain char pointer would stop at the NUL. A space in that place, or
// fifteen bytes only, fails.
TEST(SqliteHeader, IsTheSixteenBytesOfTheFormat)
{
    EXPECT_TRUE(qv::hasSqliteHeader(QByteArray("SQLite format 3\0rest", 20)));
    EXPECT_FALSE(qv::hasSqliteHeader(QByteArray("SQLite format 3 rest")));
    EXPECT_FALSE(qv::hasSqliteHeader(QByteArray("SQLite format 3")));
    EXPECT_FALSE(qv::hasSqliteHeader({}));
}

} // namespace
