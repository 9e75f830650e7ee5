/*
 * Tests the custom storage report (BuildCustomSystem), the deployment report
 * (BuildCustomSystemNew) and the report logos against a network built by the fixture. SetUp writes
 * log files of chosen sizes and last-write times into user folders. storage() frames a request
 * over 2–4 March 2026, and each test builds into m_grid, then compares exported lines, cell texts,
 * styles or the run's notice. DeploymentReportTest adds a connection row per user on top of the
 * same logs, and CustomLogoTest adds pictures saved into the network folder. Tests that loop over
 * cases call resetViewer() before each build.
 */
#include "custom/SystemUsageReports.h"

#include "CustomFixture.h"
#include "common/files/ReadBounds.h"
#include "tests/support/LinkedFolders.h"
#include "tests/support/LogWriter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <utility>

using namespace Qt::StringLiterals;
using namespace pellaxis;

namespace {

// Fixture whose logs give a known storage pattern: within the 2–4 March window only Ann (user 1)
// shows storage, O'Brien's few bytes show as nothing, and Dunn's log lies in May.
class SystemUsageReportsTest : public CustomFixture
{
protected:
    void SetUp() override
    {
        CustomFixture::SetUp();
        // User 1: 256 bytes on 2 March; on 3 March a new-form and an old-form log of 1 KB each,
        // the old one written in the evening; a log after the window and names of neither form.
        writeLog(1, u"20260302.QVL"_s, 256, QDateTime(QDate(2026, 3, 2), QTime(17, 0)));
        // Expected cells: the 256 bytes of 2 March show as .2 and the two 1 KB logs of 3 March
        // together as 2.0. Storage is shown in tenths of a kilobyte.
        writeLog(1, u"20260303.QVL"_s, 1024, QDateTime(QDate(2026, 3, 3), QTime(17, 0)));
        writeLog(1, u"TALY062.QVL"_s, 1024, QDateTime(QDate(2026, 3, 3), QTime(18, 0)));
        writeLog(1, u"20260305.QVL"_s, 4096, QDateTime(QDate(2026, 3, 5), QTime(17, 0)));
        writeLog(1, u"NOTES.QVL"_s, 9999, QDateTime(QDate(2026, 3, 4), QTime(17, 0)));
        // Eight digits like a new-form name, but month 13 and day 40 make no date. Its 9999 bytes
        // must appear in no cell.
        writeLog(1, u"20261340.QVL"_s, 9999, QDateTime(QDate(2026, 3, 4), QTime(17, 0)));
        // User 2: 51 bytes, which round to nothing.
        writeLog(2, u"20260304.QVL"_s, 51, QDateTime(QDate(2026, 3, 4), QTime(17, 0)));
        // User 4: 100 KB, 12 May, which must not be read as 5 December on day-month systems.
        writeLog(4, u"20260512.QVL"_s, 102400, QDateTime(QDate(2026, 5, 12), QTime(17, 0)));
    }

    // Writes bytes of 'x' under the given name and then sets its last-write time. The user folder
    // is created first, because users other than 1, 2 and 4 may have no folder yet. A failed
    // ASSERT here returns only from this helper, not from the test.
    void writeLog(int user, const QString& name, int bytes, const QDateTime& lastWrite)
    {
        const QString path = m_net->userFolder(user) + name;
        QDir().mkpath(m_net->userFolder(user));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
        file.close();
        ASSERT_TRUE(qv::test::LogWriter::setLastWrite(path, lastWrite));
    }

    // A three-day window, 2 to 4 March, with the groups Team then Solo unless others are given.
    // The filter is the only other choice.
    SystemUsageRequest storage(ActiveFilter filter, const QStringList& groups = {u"Team"_s, u"Solo"_s})
    {
        SystemUsageRequest request;
        request.options = options(groups);
        request.firstDay = serial(2026, 3, 2);
        request.lastDay = serial(2026, 3, 4);
        request.filter = filter;
        return request;
    }
};

TEST_F(SystemUsageReportsTest, StorageReportUnderBothFilterAsExported)
{
    ASSERT_TRUE(BuildCustomSystem(storage(ActiveFilter::Both), m_grid).ok());
    const int cols = 8;
    const QStringList expected{
        line(cols, {{2, u"System Network Usage Report"_s}}),
        line(cols, {{2, u"Printed Saturday, December 12, 2026"_s}}),
        line(cols, {}),
        line(cols, {{4, u"03/02"_s}, {5, u"03/03"_s}, {6, u"03/04"_s}}),
        line(cols, {{2, u"Folder"_s}, {3, u"Name"_s}, {4, u"Mon"_s}, {5, u"Tue"_s}, {6, u"Wed"_s}}),
        line(cols, {}),
        line(cols, {{2, u"Group: Team"_s}}),
        // both logs of 3 March add up; member rows sorted by name
        line(cols, {{2, u"QV000001.DIR"_s}, {3, u"Able, Ann"_s}, {4, u".2"_s}, {5, u"2.0"_s}, {6, u"-"_s}}),
        line(cols, {{2, u"QV000003.DIR"_s}, {3, u"Cole,  "_s}, {4, u"-"_s}, {5, u"-"_s}, {6, u"-"_s}}),
        line(cols, {{2, u"QV000004.DIR"_s}, {3, u"Dunn, Dee"_s}, {4, u"-"_s}, {5, u"-"_s}, {6, u"-"_s}}),
        line(cols, {{2, u"QV000002.DIR"_s}, {3, u"O'Brien, Pat"_s}, {4, u"-"_s}, {5, u"-"_s}, {6, u"-"_s}}),
        line(cols, {}),
        line(cols, {}),
        line(cols, {{2, u"Group: Solo"_s}}),
        line(cols, {{2, u"QV000002.DIR"_s}, {3, u"O'Brien, Pat"_s}, {4, u"-"_s}, {5, u"-"_s}, {6, u"-"_s}}),
        line(cols, {}),
        line(cols, {}),
        line(cols, {}),
        line(cols, {}),
    };
    // The expected list includes the empty lines between the blocks and the four trailing empty
    // lines, so an extra or missing row fails here.
    EXPECT_EQ(exportLines(m_grid), expected);
    // The title lines through the day-name header row (rows 1–5) and the columns through Name
    // (columns 1–3) stay in view while scrolling.
    EXPECT_EQ(m_grid.frozenRows(), 5);
    EXPECT_EQ(m_grid.frozenCols(), 3);
    EXPECT_EQ(m_grid.style(2, 5).foreground, QColor(0, 0, 128));
    EXPECT_TRUE(m_grid.style(4, 5).underline);
    EXPECT_EQ(m_grid.style(4, 8).align, qv::HAlign::Center);
}

// Active keeps only members whose window shows storage. O'Brien's 51 bytes on 4 March show as '-'
// and put her among the inactive.
TEST_F(SystemUsageReportsTest, FiltersChooseMembersByStorageInTheWindow)
{
    const struct
    {
        ActiveFilter filter;
        QStringList teamNames;
    } cases[] = {
        {ActiveFilter::Active, {u"Able, Ann"_s}},
        {ActiveFilter::Inactive, {u"Cole,  "_s, u"Dunn, Dee"_s, u"O'Brien, Pat"_s}},
    };
    for (const auto& c : cases) {
        resetViewer();
        ASSERT_TRUE(BuildCustomSystem(storage(c.filter, {u"Team"_s}), m_grid).ok());
        QStringList names;
        // Member rows of the first group start at row 8, under the heading at row 7. The blank row
        // after the block ends the loop.
        for (int row = 8; !m_grid.text(3, row).isEmpty(); ++row)
            names << m_grid.text(3, row);
        EXPECT_EQ(names, c.teamNames);
    }
}

TEST_F(SystemUsageReportsTest, DayMonthLocaleDatesNewFormNamesByTheirDigits)
{
    qv::setDisplayLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    SystemUsageRequest request = storage(ActiveFilter::Active, {u"Team"_s});
    // Both ends of the window fall on 12 May, the day of Dunn's log, so column 4 is the only day
    // column and column 5 stays empty.
    request.firstDay = request.lastDay = serial(2026, 5, 12);
    ASSERT_TRUE(BuildCustomSystem(request, m_grid).ok());
    EXPECT_EQ(m_grid.maxCols(), 8); // a one-day window
    EXPECT_EQ(rowTexts(m_grid, 4), (QStringList{u""_s, u""_s, u"05/12"_s}));
    // 102400 bytes is 100 KB, that is 1000 tenths, shown as 100.0.
    EXPECT_EQ(rowTexts(m_grid, 8), (QStringList{u"QV000004.DIR"_s, u"Dunn, Dee"_s, u"100.0"_s}));
    EXPECT_TRUE(m_grid.text(5, 8).isEmpty());
}

TEST_F(SystemUsageReportsTest, EmptyGroupListAndMissingGroupFile)
{
    // With no group only the head and header lines are written, eight rows in all.
    ASSERT_TRUE(BuildCustomSystem(storage(ActiveFilter::Both, {}), m_grid).ok());
    EXPECT_EQ(m_grid.maxRows(), 8);
    EXPECT_EQ(m_grid.text(2, 5), u"Folder"_s);

    // A group whose file is missing, and a name holding a path, still get a heading and no member
    // rows; the build does not fail. Each such group takes three rows: heading 7, then 10, then
    // 13.
    ASSERT_TRUE(
        BuildCustomSystem(storage(ActiveFilter::Both, {u"Gone"_s, u"..\\Team"_s, u"Solo"_s}), m_grid).ok());
    EXPECT_EQ(m_grid.text(2, 7), u"Group: Gone"_s);
    EXPECT_EQ(m_grid.text(2, 10), u"Group: ..\\Team"_s);
    EXPECT_EQ(m_grid.text(2, 13), u"Group: Solo"_s);
    EXPECT_EQ(m_grid.text(3, 14), u"O'Brien, Pat"_s);
}

// Each member's folder is opened when the member is read, after the report began, and listed
// through its handle: a link at a log's name, a folder that leads to another user's folder or to
// NETDIR, and a log over the day-log bound show nothing and are named; a folder linked to another
// disk is read there, as it was unlinked.
TEST_F(SystemUsageReportsTest, MembersFoldersAreReadThroughTheirHandleAfterTheReportBegan)
{
    // Each case swaps something under a member's folder only after the build has started, through
    // the progress callback. It then checks Ann's row (8), Cole's row (9) and the notice naming
    // what was left out.
    const QString net = netDir();
    const QString ann = m_net->userFolder(1);
    const QString cole = net + u"QV000003.DIR"_s;
    const QString deesLog = m_net->userFolder(4) + u"20260512.QVL"_s;
    const QStringList annAsBuilt{u"QV000001.DIR"_s, u"Able, Ann"_s, u".2"_s, u"2.0"_s, u"-"_s};
    const QStringList coleAsBuilt{u"QV000003.DIR"_s, u"Cole,  "_s, u"-"_s, u"-"_s, u"2.0"_s};
    const QStringList coleEmpty{u"QV000003.DIR"_s, u"Cole,  "_s, u"-"_s, u"-"_s, u"-"_s};
    const struct
    {
        const char* name;
        // ASSERTs inside these lambdas return only from the lambda, so a failed plant surfaces
        // through the row checks that follow.
        std::function<void()> plant; // once the report has begun, before any member is read
        QStringList ann, cole;
        QString named; // empty: nothing is
    } cases[] = {
        {"a log linked to another user's log",
         [&] {
             ASSERT_TRUE(QFile::remove(ann + u"20260302.QVL"_s));
             ASSERT_TRUE(QFile::link(deesLog, ann + u"20260302.QVL"_s));
         },
         {u"QV000001.DIR"_s, u"Able, Ann"_s, u"-"_s, u"2.0"_s, u"-"_s}, coleAsBuilt,
         ann + u"20260302.QVL is a link to "_s + deesLog +
             u"; a user's logs are read only as files of the user's own folder"_s},
        {"a folder linked to another user's folder", [&] { qv::test::replaceWithLink(cole, ann.chopped(1)); },
         annAsBuilt, coleEmpty,
         cole + u" leads to "_s + ann.chopped(1) + u", the folder of user 1: it is read for no user."_s},
        {"a folder linked to NETDIR", [&] { qv::test::replaceWithLink(cole, net.chopped(1)); }, annAsBuilt,
         coleEmpty, cole + u" leads to "_s + net.chopped(1) + u", the network folder: it is read for no user."_s},
        {"a sparse log of 12 GB",
         [&] { ASSERT_TRUE(QFile::resize(cole + u"/20260304.QVL"_s, 12 * 1024 * qv::MegaByte)); }, annAsBuilt,
         coleEmpty,
         cole + u"/20260304.QVL is 12 GB, more than the 64 MB a day log may hold here; it is not read."_s},
        {"a folder linked to another disk",
         [&] { qv::test::moveAndLinkBack(ann.chopped(1), m_dir.filePath(u"other disk/ann"_s)); }, annAsBuilt, coleAsBuilt,
         {}},
        {"no link", [] {}, annAsBuilt, coleAsBuilt, {}},
    };
    // Cases share the temporary folder, so each one removes it and rebuilds the whole network
    // before it plants anything.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a network of its own, Cole with 2 KB on 4 March.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        // SetUp is called again by hand to rewrite the fixture's logs and database into the
        // emptied folder.
        SetUp();
        // The 2 KB on 4 March put 2.0 in Cole's third day column, which is what coleAsBuilt
        // expects and coleEmpty does not.
        writeLog(3, u"20260304.QVL"_s, 2048, QDateTime(QDate(2026, 3, 4), QTime(17, 0)));
        bool planted = false;
        // std::exchange returns the old flag and sets it, so the plant runs on the first progress
        // call only, before any member is read.
        const CustomProgress plantOnce = [&](int) {
            if (!std::exchange(planted, true))
                c.plant();
        };
        resetViewer();
        CustomRun run;
        ASSERT_TRUE(BuildCustomSystem(storage(ActiveFilter::Both, {u"Team"_s}), m_grid, plantOnce, &run).ok());
        EXPECT_EQ(rowTexts(m_grid, 8), c.ann);
        EXPECT_EQ(rowTexts(m_grid, 9), c.cole);
        if (c.named.isEmpty()) {
            EXPECT_EQ(run.notice, QString());
        } else {
            // The notice is a fixed first line, a carriage return (QChar 13), and then the folder
            // or log that was named.
            EXPECT_EQ(run.notice, u"The report shows nothing of these folders and logs:"_s + QChar(13) + c.named);
        }
    }
}

// Values under one kilobyte have no leading zero, and zero shows as '-'.
TEST(StorageTextTest, TenthsOfAKilobyte)
{
    const struct
    {
        qint64 tenths;
        const char* text;
    } cases[] = {{0, "-"}, {2, ".2"}, {5, ".5"}, {12, "1.2"}, {1000, "100.0"}};
    for (const auto& c : cases)
        EXPECT_EQ(storageText(c.tenths), QString::fromLatin1(c.text)) << c.tenths;
}

// Adds last-connection rows in the user database. User 2 gets none and so counts as never
// connected.
class DeploymentReportTest : public SystemUsageReportsTest
{
protected:
    void SetUp() override
    {
        SystemUsageReportsTest::SetUp();
        // 14:00 on the window's last day; a day before; after the window; never.
        setDeployment(u"U1"_s, u"2026-03-10 14:00:00"_s, u"5.2"_s, u"M1"_s, u"PC1"_s);
        setDeployment(u"U4"_s, u"2026-03-09 09:00:00"_s, u"5.1"_s, u"M4"_s, u"PC4"_s);
        setDeployment(u"u3"_s, u"2026-03-12 09:00:00"_s, u"5.0"_s, u"M3"_s, u"PC3"_s);
    }

    // Team only, over 2–10 March, so U1's 14:00 on 10 March is inside the window and u3's 12 March
    // is after it.
    SystemUsageRequest deployment(ActiveFilter filter, DeploymentSort sort)
    {
        SystemUsageRequest request = storage(filter, {u"Team"_s});
        request.firstDay = serial(2026, 3, 2);
        request.lastDay = serial(2026, 3, 10);
        request.sort = sort;
        return request;
    }

    // Reads the given column along the Team rows. Like the storage tests, it starts at row 8 and
    // stops at the first empty name.
    QStringList teamColumn(int col)
    {
        QStringList texts;
        for (int row = 8; !m_grid.text(3, row).isEmpty(); ++row)
            texts << m_grid.text(col, row);
        return texts;
    }
};

TEST_F(DeploymentReportTest, ActiveRowsSortedByConnectionDateNotText)
{
    ASSERT_TRUE(
        BuildCustomSystemNew(deployment(ActiveFilter::Active, DeploymentSort::LastConnected), m_grid).ok());
    EXPECT_EQ(rowTexts(m_grid, 5), (QStringList{u"Folder"_s, u"Name"_s, u"Last Connect"_s, u"System Ver"_s,
                                                u"Machine ID"_s, u"Computer Name"_s}));
    const QString ninth = qv::formatGeneralDate(QDateTime(QDate(2026, 3, 9), QTime(9, 0)));
    const QString tenth = qv::formatGeneralDate(QDateTime(QDate(2026, 3, 10), QTime(14, 0)));
    ASSERT_GT(tenth, u""_s);
    // This proves that a text sort would put the 10th first, so the expected order of row 8 (9th)
    // then row 9 (10th) can only come from sorting by date.
    ASSERT_LT(tenth, ninth); // as texts, the 10th sorts first
    EXPECT_EQ(rowTexts(m_grid, 8),
              (QStringList{u"QV000004.DIR"_s, u"Dunn, Dee"_s, ninth, u"5.1"_s, u"M4"_s, u"PC4"_s}));
    EXPECT_EQ(rowTexts(m_grid, 9),
              (QStringList{u"QV000001.DIR"_s, u"Able, Ann"_s, tenth, u"5.2"_s, u"M1"_s, u"PC1"_s}));
    EXPECT_TRUE(m_grid.text(3, 10).isEmpty());
    // Six report columns, Folder through Computer Name, starting at column 2.
    EXPECT_EQ(m_grid.maxCols(), 10);
}

TEST_F(DeploymentReportTest, UserDatabaseWithoutItsColumnsOrMissingStopsTheRun)
{
    {
        auto db = qv::Database::open(m_net->masterPath());
        ASSERT_TRUE(db.ok());
        for (const QString& column : {u"LastRunDate"_s, u"MachineId"_s})
            ASSERT_TRUE(db.value().exec(u"ALTER TABLE Users DROP COLUMN "_s + column).ok());
    }
    qv::Status built = BuildCustomSystemNew(deployment(ActiveFilter::Both, DeploymentSort::None), m_grid);
    ASSERT_FALSE(built.ok());
    EXPECT_TRUE(built.error().contains(u"LastRunDate, MachineId"_s)) << built.error().toStdString();
    EXPECT_TRUE(built.error().contains(qv::MasterDbFileName)) << built.error().toStdString();

    // With the file gone, the build still fails with an error naming the database file.
    ASSERT_TRUE(QFile::remove(m_net->masterPath()));
    built = BuildCustomSystemNew(deployment(ActiveFilter::Both, DeploymentSort::None), m_grid);
    ASSERT_FALSE(built.ok());
    EXPECT_TRUE(built.error().contains(qv::MasterDbFileName)) << built.error().toStdString();
}

// Cole connected on 12 March, after the window, so Both hides him, while O'Brien, who never
// connected, is shown.
TEST_F(DeploymentReportTest, FiltersAndSorts)
{
    const struct
    {
        ActiveFilter filter;
        DeploymentSort sort;
        int column;
        QStringList texts;
    } cases[] = {
        // the apostrophe in O'B2 no longer drops the member; never connected
        {ActiveFilter::Inactive, DeploymentSort::UserName, 3, {u"O'Brien, Pat"_s}},
        // outside the window hidden, never connected shown
        {ActiveFilter::Both,
         DeploymentSort::UserName,
         3,
         {u"Able, Ann"_s, u"Dunn, Dee"_s, u"O'Brien, Pat"_s}},
        // empty cells last
        {ActiveFilter::Both, DeploymentSort::SystemVersion, 5, {u"5.1"_s, u"5.2"_s, u""_s}},
        {ActiveFilter::Both, DeploymentSort::MachineAddress, 6, {u"M1"_s, u"M4"_s, u""_s}},
        {ActiveFilter::Both, DeploymentSort::None, 3, {u"Able, Ann"_s, u"O'Brien, Pat"_s, u"Dunn, Dee"_s}},
    };
    for (const auto& c : cases) {
        resetViewer();
        ASSERT_TRUE(BuildCustomSystemNew(deployment(c.filter, c.sort), m_grid).ok());
        // The sort is streamed as a number to tell the failing case.
        EXPECT_EQ(teamColumn(c.column), c.texts) << int(c.sort);
    }
}

// Cole's group row is changed to "U3" while his connection row stays "u3". His date, stored as a
// short date of the display locale and expected to read as 5 March, brings him inside the window,
// so Active now lists him at row 9.
TEST_F(DeploymentReportTest, UserIdsMatchWithoutRegardToCaseAndDatesAsShortDates)
{
    // A member whose group row spells the User_Id in other letters, and a date stored as a
    // short date of the display locale.
    setDeployment(u"u3"_s, u"03/05/26"_s, u"4.9"_s);
    {
        auto db = qv::Database::open(netDir() + u"Team.GRP"_s);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db.value().exec(u"UPDATE Members SET User_Id = 'U3' WHERE User_Id = 'u3'"_s).ok());
    }
    ASSERT_TRUE(
        BuildCustomSystemNew(deployment(ActiveFilter::Active, DeploymentSort::UserName), m_grid).ok());
    EXPECT_EQ(teamColumn(3), (QStringList{u"Able, Ann"_s, u"Cole,  "_s, u"Dunn, Dee"_s}));
    EXPECT_EQ(m_grid.text(4, 9), qv::formatGeneralDate(QDateTime(QDate(2026, 3, 5), QTime(0, 0))));
    EXPECT_EQ(m_grid.text(5, 9), u"4.9"_s);
}

} // namespace

namespace {

// Adds a helper that saves solid blue pictures into the network folder for the logo options.
class CustomLogoTest : public SystemUsageReportsTest
{
protected:
    // Uses EXPECT rather than ASSERT because the helper returns a value. A failed save then shows
    // up later in the picture-cell checks.
    QString writePicture(const QString& name, int width)
    {
        QImage image(width, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = netDir() + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

TEST_F(CustomLogoTest, HeadLogoAndEndLogos)
{
    SystemUsageRequest request = storage(ActiveFilter::Both, {u"Solo"_s});
    request.options.showLogo = true;
    request.options.logoPath = writePicture(u"Logo.png"_s, 40);
    request.options.subTitle = u"Spring check"_s;
    ASSERT_TRUE(BuildCustomSystem(request, m_grid).ok());
    // The head logo takes cell (2,1), which pushes the title to row 2 and the subtitle to row 3.
    EXPECT_EQ(m_grid.kind(2, 1), qv::CellKind::Picture);
    EXPECT_EQ(m_grid.kind(3, 1), qv::CellKind::Empty);
    EXPECT_EQ(m_grid.text(2, 2), u"System Network Usage Report"_s);
    EXPECT_EQ(m_grid.text(2, 3), u"Spring check"_s); // the subtitle replaces the head line

    // With a "-2" picture both end logos are drawn, column 3 as wide as the main logo.
    writePicture(u"Logo-2.png"_s, 300);
    // A Logo-2 picture beside the logo makes the second build draw pictures at both (2,1) and
    // (3,1).
    resetViewer();
    ASSERT_TRUE(BuildCustomSystem(request, m_grid).ok());
    EXPECT_EQ(m_grid.kind(3, 1), qv::CellKind::Picture);
    EXPECT_DOUBLE_EQ(m_grid.colWidth(2), m_grid.contentWidth(3, 1));
    EXPECT_GE(m_grid.colWidth(3), m_grid.contentWidth(2, 1));
}

} // namespace
