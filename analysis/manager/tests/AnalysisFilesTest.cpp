/*
 * Exercises the analysis save and read functions against a fresh network folder that the
 * AnalysisFiles fixture creates for each test, and checks the bytes they leave behind. Tests write
 * a state with a Write function, then read it back, inspect it line by line, cut it short, or
 * corrupt it before reading. The fixture's helpers address every file relative to net and treat
 * files as Latin-1 lines ended by CRLF. A table of Refusal cases runs through a parameterized
 * suite that snapshots the folder before and after each refused call. Separate tests cover files
 * planted at a save's target name, graph settings files, names, logos and batches.
 */
#include "common/UserDatabase.h"
#include "common/report/ReportGraph.h"
#include "manager/AnalysisKinds.h"
#include "manager/BatchFile.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/PlantedNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace pellaxis;

// Lets gtest print QString values, including the elements of a QStringList in EXPECT_EQ, as quoted
// UTF-8 text when an expectation fails.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The site's databases of a network folder, as Pellaxis sees them.
qv::SiteDatabases siteOf(const QString& netFolder)
{
    return qv::SiteDatabases::inNetwork(netFolder, qv::MasterDbFileName);
}

// Each test gets its own QTemporaryDir, removed with the fixture, so files written by one test are
// never seen by another.
class AnalysisFiles : public ::testing::Test
{
public:
    void SetUp() override
    {
        // A fatal assertion in SetUp stops the test before any file work runs against a missing
        // folder.
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(m_dir.path() + u"/net"_s));
        // The trailing slash lets the helpers and tests append a bare file name, or a relative one
        // such as "../Outside.RPT", directly.
        net = m_dir.path() + u"/net/"_s;
    }

    QByteArray bytes(const QString& file) const
    {
        QFile f(net + file);
        // A file that cannot be opened yields an empty array, so a missing file and an empty file
        // look the same here.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList lines(const QString& file) const
    {
        // Latin-1 maps each byte to one character, so the split sees the bytes exactly as written.
        // For example, "1\r\n0\r\n" splits into "1", "0" and "", and the trailing empty entry is
        // then removed.
        QStringList result = QString::fromLatin1(bytes(file)).split(u"\r\n"_s);
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }
    void write(const QString& file, const QByteArray& content) const
    {
        QFile f(net + file);
        // WriteOnly truncates an existing file. The fatal assertion returns only from this helper,
        // not from the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // The first count lines of a file, as a new file.
    void cut(const QString& from, const QString& to, int count) const
    {
        // mid gives fewer lines when the source is shorter than count. The final CRLF makes the
        // cut file end the way a whole written file does.
        write(to, (lines(from).mid(0, count).join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
    }

    QTemporaryDir m_dir;
    QString net;
};

// Sets every option to a value that differs from the defaults of a new analysis, including texts
// with commas and surrounding blanks, so a round trip must carry each value unchanged.
ReportOptionsState fullOptions()
{
    ReportOptionsState o;
    o.chksummary = {1, 0, -1, 1, 0};
    o.txtResultGroup = u"Survivors"_s;
    o.txtTitle = u"Keys, and mouse"_s;
    o.txtFootNote = u"Morlaine Ltd"_s;
    o.txtRptTitle = u"Quarter, second"_s;
    o.txtSubTitle = u"  padded  "_s;
    o.optUniverse = {-1, 0};
    o.optGroupData = {0, -1, 0};
    o.LogoPath = u"F:\\Logos\\Logo.Bmp"_s;
    return o;
}

// A 25-row by 20-column grid. A cell is left empty when (row + col) % 3 == 0; otherwise it holds
// its 1-based position. For example, row 0 col 0 is empty, row 0 col 1 is "r1, c2", and row 1 col
// 1 is "r2, c2".
DefinitionCells fullCells()
{
    DefinitionCells cells;
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 20; ++col)
            cells[row][col] = (row + col) % 3 == 0 ? QString() : u"r%1, c%2"_s.arg(row + 1).arg(col + 1);
    return cells;
}

QString period(const QString& day, const QString& date)
{
    // The day, a spaced dash, the date, 40 blanks and "19*", so the round trip must keep long runs
    // of blanks inside a list entry.
    return day + u"  -  "_s + date + QString(40, u' ') + u"19*"_s;
}

void fillGraph(qv::ReportGraph& graph)
{
    // Both the saving wrapper and the reading check call this, so a graph read back must match
    // these exact settings.
    graph.setTitle(u"Saved graph"_s);
    graph.setType(qv::ReportGraph::Line);
    graph.setStyle({qv::ReportGraph::BothGridLines, false, true, 1});
}

// Writes state under a name, reads it back and compares; the graph kinds' graph comes back too.
template <class State, class Write, class Read>
void expectRoundTrip(const QString& net, const State& state, Write write, Read read)
{
    // Every kind is saved under the same name, so each call overwrites the previous kind's file.
    // The fatal assertions return only from this helper.
    const FileStatus written = write(net, u"Round Trip"_s, state, siteOf(net));
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    const FileResult<State> back = read(net, u"Round Trip"_s);
    ASSERT_TRUE(back.ok()) << back.error().toStdString();
    // Compared with == rather than EXPECT_EQ because the state types have no printer here.
    EXPECT_TRUE(*back == state);
}

TEST_F(AnalysisFiles, EverySaveableKindReadsBackWhatWasWritten)
{
    qv::ReportGraph saved;
    fillGraph(saved);

    DetailActivityState detail;
    detail.lists = {3, 20, 2, 1, 4, 0};
    detail.dataItemCount = 10;
    detail.dataItems = {-1, 0, -1, 0, 0, -1, -1, 0, 0, -1};
    detail.chksummary = {-1, 0, 1};
    detail.optPeriod = {0, 0, -1, 0};
    detail.options = fullOptions();

    DetailApplicationsState applications;
    applications.lists = {5, 22, 7, 2, 3, 4};
    applications.options = fullOptions();

    SummaryActivityState summary;
    summary.periodIndex = 2;
    summary.periodTop = 1;
    summary.dataItems = QList<int>(15, 0);
    summary.dataItems[3] = -1;
    summary.periods = {period(u"97-11-21"_s, u"Friday, November 21, 1997"_s),
                       period(u"00-01-03"_s, u"Monday, January 3, 2000"_s),
                       period(u"26-12-11"_s, u"Friday, December 11, 2026"_s)};
    summary.chksummary = {0, -1, 0};
    summary.optStyle = {-1, 0};
    summary.options = fullOptions();

    GroupActivityState activity;
    activity.groups = {u"Sales"_s, u"Team A"_s};
    activity.cells = fullCells();
    activity.options = fullOptions();
    activity.chkFrequency = 1;
    activity.txtResolution = u"25"_s;

    GroupTimeState time;
    time.groups = {u"Sales"_s};
    time.cells = fullCells();
    time.options = fullOptions();
    time.optTime = {0, -1}; // "Time series of hours"

    PostureState posture;
    posture.groups = {u"Night shift"_s, u"Sales"_s};
    posture.from = {4, 2};
    posture.to = {9, 6};
    posture.optCustPostSort = {0, 0, -1, 0};
    posture.optCustPostReport = {0, -1};
    posture.chkCustPostFilter = 1;
    posture.listCustPostFilter = u">="_s;
    posture.txtCustPostFilter = u"12.5"_s;
    posture.options = fullOptions();

    DiscomfortState discomfort;
    discomfort.groups = {u"Sales"_s};
    discomfort.from = {1, 0};
    discomfort.to = {3, 1};
    discomfort.optCustDistSort = {0, -1, 0};
    discomfort.optCustDisReport = {-1, 0};
    discomfort.chkCustDisFilter = 1;
    discomfort.listCustDisFilterType = u"at end of shift"_s;
    discomfort.listCustDisFilter = u"<>"_s;
    discomfort.txtCustDisFilter = u"3"_s;
    discomfort.options = fullOptions();

    // Adapts a five-argument graph writer to the four-argument call expectRoundTrip makes, passing
    // the filled graph as the one to save.
    const auto withGraph = [&saved](auto writer) {
        return [&saved, writer](const QString& n, const QString& name, const auto& s,
                                const qv::SiteDatabases& site) { return writer(n, name, s, saved, site); };
    };
    // Wraps a graph reader so that it reads into a fresh graph and checks that graph against
    // fillGraph's settings before handing the result back.
    const auto readGraph = [](auto read) {
        return [read](const QString& n, const QString& name) {
            qv::ReportGraph loaded;
            auto result = read(n, name, loaded);
            qv::ReportGraph expected;
            fillGraph(expected);
            EXPECT_TRUE(loaded.sameAs(expected));
            return result;
        };
    };

    {
        // The trace label is the kind pair that the file's second line holds, for example "2,0"
        // for a group activity file.
        SCOPED_TRACE("(0,0)");
        expectRoundTrip(net, detail, WriteDetailActivity, ReadDetailActivity);
    }
    {
        SCOPED_TRACE("(0,1)");
        expectRoundTrip(net, applications, WriteDetailApplications, ReadDetailApplications);
    }
    {
        SCOPED_TRACE("(1,0)");
        expectRoundTrip(net, summary, WriteSummaryActivity, ReadSummaryActivity);
    }
    {
        SCOPED_TRACE("(2,0)");
        expectRoundTrip(net, activity, withGraph(WriteGroupActivity), readGraph(ReadGroupActivity));
    }
    {
        SCOPED_TRACE("(2,1)");
        expectRoundTrip(net, time, withGraph(WriteGroupTime), readGraph(ReadGroupTime));
    }
    {
        SCOPED_TRACE("(3,0)");
        expectRoundTrip(net, posture, withGraph(WriteCustomPosture), readGraph(ReadCustomPosture));
    }
    {
        SCOPED_TRACE("(3,1)");
        expectRoundTrip(net, discomfort, withGraph(WriteCustomDiscomfort), readGraph(ReadCustomDiscomfort));
    }
    // Only the graph kinds write a .gsp settings file beside the analysis.
    EXPECT_TRUE(QFile::exists(net + u"Round Trip.gsp"_s));
}

TEST_F(AnalysisFiles, LayoutsPutEveryValueOnItsLine)
{
    // A new alert-log detail analysis saved at once: 42 lines.
    const DetailActivityState detail = NewDetailActivity(10, u"Morlaine Ltd"_s);
    ASSERT_TRUE(WriteDetailActivity(net, u"New"_s, detail, siteOf(net)).ok());
    // Version 1, kind "0,0", six list values, then the data-item count 10, which is followed by
    // its ten flags. With 12 option lines, 5 quoted texts, 5 more values and a final text, the
    // total is 9 + 10 + 12 + 5 + 6 = 42.
    QStringList expected = {u"1"_s, u"0,0"_s, u"0"_s, u"23"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"10"_s};
    for (int i = 0; i < 10; ++i)
        expected.append(u"-1"_s);
    expected << u"-1"_s << u"-1"_s << u"-1"_s << u"-1"_s << u"0"_s << u"0"_s << u"0"_s;
    expected << u"0"_s << u"0"_s << u"0"_s << u"0"_s << u"0"_s;
    expected << u"\"\""_s << u"\"Analysis Graph\""_s << u"\"Morlaine Ltd\""_s << u"\"\""_s << u"\"\""_s;
    expected << u"0"_s << u"0"_s << u"0"_s << u"0"_s << u"0"_s << u"\"\""_s;
    EXPECT_EQ(lines(u"New.RPT"_s), expected);
    EXPECT_EQ(expected.size(), 42);

    // A group file: 521 + n lines, cell i (from 0) on line 9 + n + i, trailer last.
    qv::ReportGraph graph;
    GroupActivityState activity = NewGroupActivity(u"Morlaine Ltd"_s);
    activity.groups = {u"Sales"_s, u"Team A"_s, u"Night"_s};
    activity.cells = fullCells();
    ASSERT_TRUE(WriteGroupActivity(net, u"Group"_s, activity, graph, siteOf(net)).ok());
    const QStringList group = lines(u"Group.RPT"_s);
    ASSERT_EQ(group.size(), 521 + 3);
    // Version, kind "2,0", the group count 3, then the groups one per line, quoted.
    EXPECT_EQ(group.mid(0, 4), QStringList({u"1"_s, u"2,0"_s, u"3"_s, u"\"Sales\""_s}));
    for (const int i : {0, 1, 21, 499}) {
        const QString cell = activity.cells[i / 20][i % 20];
        // Lines are 1-based, so cell i sits at index 9 + 3 + i - 1. i / 20 and i % 20 give the row
        // and column: i = 21 is row 1, col 1, and i = 499 is row 24, col 19. Cells where (row +
        // col) % 3 == 0, such as i = 0, are written as "".
        EXPECT_EQ(group.at(9 + 3 + i - 1), u'"' + cell + u'"') << i;
    }
    // Index 511 is the line right after cell 499, the last of the 500 cells.
    EXPECT_EQ(group.at(9 + 3 + 500 - 1), u"\"\""_s); // the result group follows the grid
    EXPECT_EQ(group.mid(group.size() - 2), QStringList({u"0"_s, u"\"10\""_s}));

    // A posture analysis with no groups and no dates chosen: 32 lines; "Graph" before "Report".
    PostureState posture;
    posture.optCustPostSort = {-1, 0, 0, 0};
    posture.optCustPostReport = {0, -1};
    posture.listCustPostFilter = u">"_s;
    // The option block is borrowed from a new group activity so its values are present rather than
    // absent.
    posture.options = NewGroupActivity(QString()).options;
    ASSERT_TRUE(WriteCustomPosture(net, u"Posture"_s, posture, graph, siteOf(net)).ok());
    const QStringList postureLines = lines(u"Posture.RPT"_s);
    EXPECT_EQ(postureLines.size(), 32);
    EXPECT_EQ(postureLines.mid(0, 13),
              QStringList({u"1"_s, u"3,0"_s, u"0"_s, u"-1"_s, u"0"_s, u"-1"_s, u"0"_s, u"-1"_s, u"0"_s,
                           u"0"_s, u"0"_s, u"-1"_s, u"0"_s}));

    // The discomfort file: three styles, one text more; also 32 lines.
    DiscomfortState discomfort;
    discomfort.listCustDisFilterType = u"anytime in shift"_s;
    discomfort.listCustDisFilter = u">"_s;
    discomfort.options = posture.options;
    ASSERT_TRUE(WriteCustomDiscomfort(net, u"Discomfort"_s, discomfort, graph, siteOf(net)).ok());
    EXPECT_EQ(lines(u"Discomfort.RPT"_s).size(), 32);

    // An empty batch is exactly the version and 0.
    ASSERT_TRUE(WriteBatchReport(net, u"Empty"_s, {}, siteOf(net)).ok());
    // Compared as bytes rather than lines so that the final CRLF is checked too.
    EXPECT_EQ(bytes(u"Empty.RPB"_s), QByteArray("1\r\n0\r\n"));
}

TEST_F(AnalysisFiles, CutFilesKeepWhatTheyLack)
{
    qv::ReportGraph graph;
    DetailActivityState detail = NewDetailActivity(10, u"Co"_s);
    detail.options = fullOptions();
    ASSERT_TRUE(WriteDetailActivity(net, u"Full"_s, detail, siteOf(net)).ok());

    // A detail file ending after the bottom title: the titles and all after them are absent.
    cut(u"Full.RPT"_s, u"Short.RPT"_s, 2 + 6 + 11 + 3 + 4 + 5 + 3);
    FileResult<DetailActivityState> shortDetail = ReadDetailActivity(net, u"Short"_s);
    ASSERT_TRUE(shortDetail.ok()) << shortDetail.error().toStdString();
    EXPECT_EQ(shortDetail->options.txtFootNote, fullOptions().txtFootNote);
    // Fields missing from the file read as absent, not as empty text.
    EXPECT_FALSE(shortDetail->options.txtRptTitle);
    EXPECT_FALSE(shortDetail->options.txtSubTitle);
    EXPECT_FALSE(shortDetail->options.LogoPath);

    // A detail file ending inside its data-item flags keeps the flags read.
    cut(u"Full.RPT"_s, u"Flags.RPT"_s, 2 + 6 + 1 + 4);
    shortDetail = ReadDetailActivity(net, u"Flags"_s);
    ASSERT_TRUE(shortDetail.ok());
    EXPECT_EQ(shortDetail->dataItemCount, 10);
    EXPECT_EQ(shortDetail->dataItems.size(), 4);
    EXPECT_FALSE(shortDetail->chksummary[0]);

    // A summary file ending after its subtitle reads; the group options and the logo are absent.
    SummaryActivityState summary = NewSummaryActivity(15, u"Co"_s);
    summary.options = fullOptions();
    ASSERT_TRUE(WriteSummaryActivity(net, u"Summary"_s, summary, siteOf(net)).ok());
    // Keeps 36 lines and ends on the subtitle. The refusal table cuts the same kind of file to 35
    // lines and is refused for lacking the subtitle.
    cut(u"Summary.RPT"_s, u"SummaryCut.RPT"_s, 2 + 2 + 16 + 1 + 3 + 2 + 10);
    const FileResult<SummaryActivityState> shortSummary = ReadSummaryActivity(net, u"SummaryCut"_s);
    ASSERT_TRUE(shortSummary.ok()) << shortSummary.error().toStdString();
    EXPECT_EQ(shortSummary->options.txtSubTitle, fullOptions().txtSubTitle);
    EXPECT_FALSE(shortSummary->options.optUniverse[0]);
    EXPECT_FALSE(shortSummary->options.LogoPath);

    // A group file ending after the option texts: the guarded values are absent.
    GroupTimeState time = NewGroupTime(u"Co"_s);
    time.optTime = {0, -1};
    ASSERT_TRUE(WriteGroupTime(net, u"Time"_s, time, graph, siteOf(net)).ok());
    cut(u"Time.RPT"_s, u"TimeCut.RPT"_s, 2 + 1 + 5 + 500 + 5);
    const FileResult<GroupTimeState> shortTime = ReadGroupTime(net, u"TimeCut"_s, graph);
    ASSERT_TRUE(shortTime.ok()) << shortTime.error().toStdString();
    // The title is still inside the kept lines, so it reads as written by NewGroupTime.
    EXPECT_EQ(shortTime->options.txtTitle, u"Time Series Analysis Graph"_s);
    EXPECT_FALSE(shortTime->options.optGroupData[0]);
    EXPECT_FALSE(shortTime->options.LogoPath);
    EXPECT_FALSE(shortTime->optTime[0]);

    // A state read from a cut file is written back as the same cut file.
    ASSERT_TRUE(WriteGroupTime(net, u"TimeCutAgain"_s, *shortTime, graph, siteOf(net)).ok());
    EXPECT_EQ(bytes(u"TimeCutAgain.RPT"_s), bytes(u"TimeCut.RPT"_s));
}

TEST_F(AnalysisFiles, ValuesOutsideTheirTypeAreRefused)
{
    GroupTimeState lacking = NewGroupTime(u"Co"_s);
    lacking.options.txtTitle.reset(); // always held by a group file
    EXPECT_EQ(WriteGroupTime(net, u"Lacking"_s, lacking, qv::ReportGraph(), siteOf(net)).fault(),
              FileFault::BadValue);

    DetailApplicationsState gap = NewDetailApplications(u"Co"_s);
    gap.lists.toIndex.reset(); // a value after a missing one could not be read back in its place
    EXPECT_EQ(WriteDetailApplications(net, u"Gap"_s, gap, siteOf(net)).fault(), FileFault::BadValue);

    PostureState wide;
    wide.options = NewGroupActivity(u"Co"_s).options;
    wide.from.ListIndex = 40000; // a 16-bit position
    EXPECT_EQ(WriteCustomPosture(net, u"Wide"_s, wide, qv::ReportGraph(), siteOf(net)).fault(),
              FileFault::BadValue);
    // None of the refused writes may leave an analysis or graph file behind.
    EXPECT_FALSE(QFile::exists(net + u"Lacking.RPT"_s) || QFile::exists(net + u"Gap.RPT"_s) ||
                 QFile::exists(net + u"Wide.RPT"_s) || QFile::exists(net + u"Wide.gsp"_s));

    write(u"Wide.RPT"_s, "1\r\n0,1\r\n70000\r\n");
    const FileResult<DetailApplicationsState> read = ReadDetailApplications(net, u"Wide"_s);
    EXPECT_EQ(read.fault(), FileFault::Unreadable);
    EXPECT_TRUE(read.error().contains(u"line 3"_s)) << read.error().toStdString();
}

// What each refused read or write must leave: the files and the graph as they were.
struct Refusal
{
    // Gives the test its name through the generator in INSTANTIATE_TEST_SUITE_P.
    const char* what;
    // Runs before the snapshot, so the files it makes count as the state that must survive.
    std::function<void(AnalysisFiles&)> prepare;
    // The refused call. It receives the graph that the test checks afterwards for changes.
    std::function<FileStatus(const QString& net, qv::ReportGraph& graph)> run;
    FileFault fault;
    // A UTF-8 substring the error must contain.
    const char* errorHolds;
};

// Joins the folder fixture to one Refusal per test instance.
class AnalysisRefusals : public AnalysisFiles, public ::testing::WithParamInterface<Refusal>
{
};

// A new group activity with one group and the full grid, saved by several cases as the analysis a
// refused write must leave alone.
GroupActivityState savedGroup()
{
    GroupActivityState s = NewGroupActivity(u"Co"_s);
    s.groups = {u"Sales"_s};
    s.cells = fullCells();
    return s;
}

// A posture state whose filter comparison is ">=", which one table case rewrites in the saved
// file.
PostureState savedPosture()
{
    PostureState s;
    s.optCustPostSort = {-1, 0, 0, 0};
    s.optCustPostReport = {0, -1};
    s.chkCustPostFilter = 1;
    s.listCustPostFilter = u">="_s;
    s.options = NewGroupActivity(u"Co"_s).options;
    return s;
}

// A discomfort state whose filter type and comparison, "at end of shift" and "<>", the table cases
// rewrite in the saved file.
DiscomfortState savedDiscomfort()
{
    DiscomfortState s;
    s.chkCustDisFilter = 1;
    s.listCustDisFilterType = u"at end of shift"_s;
    s.listCustDisFilter = u"<>"_s;
    s.options = NewGroupActivity(u"Co"_s).options;
    return s;
}

template <class T> FileStatus statusOf(const FileResult<T>& result)
{
    // Turns a read's result into a status so reads and writes fit the single run signature of
    // Refusal.
    return result.status();
}

// The analyses a refused write must leave as they were.
void keptGroup(AnalysisFiles& f)
{
    qv::ReportGraph graph;
    ASSERT_TRUE(WriteGroupActivity(f.net, u"Kept"_s, savedGroup(), graph, siteOf(f.net)).ok());
}

void keptSummary(AnalysisFiles& f)
{
    ASSERT_TRUE(WriteSummaryActivity(f.net, u"Kept"_s, NewSummaryActivity(15, u"Co"_s), siteOf(f.net)).ok());
}

// Each case's errorHolds is matched as a substring, so the expected text can be a fragment of a
// longer message.
const Refusal refusals[] = {
    {"version 2",
     [](AnalysisFiles& f) {
         // The .gsp file gives the read a title it could load into the graph, so the case also
         // checks that the graph is left alone.
         f.write(u"Old.RPT"_s, "2\r\n2,0\r\n0\r\n");
         f.write(u"Old.gsp"_s, "[Main]\r\nTitle=\"From the file\"\r\n");
     },
     [](const QString& n, qv::ReportGraph& g) { return statusOf(ReadGroupActivity(n, u"Old"_s, g)); },
     FileFault::OtherVersion, "older version"},
    {"version 2 of a posture analysis", [](AnalysisFiles& f) { f.write(u"Old.RPT"_s, "2\r\n3,0\r\n"); },
     [](const QString& n, qv::ReportGraph& g) { return statusOf(ReadCustomPosture(n, u"Old"_s, g)); },
     FileFault::OtherVersion, "older version"},
    {"version 2, kind only", [](AnalysisFiles& f) { f.write(u"Old.RPT"_s, "2\r\n0,0\r\n"); },
     [](const QString& n, qv::ReportGraph&) { return statusOf(ReadAnalysisKind(n, u"Old"_s)); },
     FileFault::OtherVersion, "older version"},
    {"missing file", [](AnalysisFiles&) {},
     [](const QString& n, qv::ReportGraph&) { return statusOf(ReadDetailActivity(n, u"Nowhere"_s)); },
     FileFault::Missing, "Nowhere.RPT"},
    {"group file cut inside its grid",
     [](AnalysisFiles& f) {
         qv::ReportGraph graph;
         ASSERT_TRUE(WriteGroupActivity(f.net, u"Whole"_s, savedGroup(), graph, siteOf(f.net)).ok());
         f.cut(u"Whole.RPT"_s, u"Cut.RPT"_s, 2 + 2 + 5 + 100);
         f.write(u"Cut.gsp"_s, "[Main]\r\nTitle=\"From the file\"\r\n");
     },
     [](const QString& n, qv::ReportGraph& g) { return statusOf(ReadGroupActivity(n, u"Cut"_s, g)); },
     FileFault::CutShort, "line 109, before the definition cell of row 6, column 1"},
    {"summary cut before its subtitle",
     [](AnalysisFiles& f) {
         ASSERT_TRUE(
             WriteSummaryActivity(f.net, u"Whole"_s, NewSummaryActivity(15, u"Co"_s), siteOf(f.net)).ok());
         // One line shorter than the summary cut that CutFilesKeepWhatTheyLack reads successfully.
         f.cut(u"Whole.RPT"_s, u"Cut.RPT"_s, 2 + 2 + 16 + 1 + 3 + 2 + 9);
     },
     [](const QString& n, qv::ReportGraph&) { return statusOf(ReadSummaryActivity(n, u"Cut"_s)); },
     FileFault::CutShort, "the subtitle"},
    {"batch whose first value is no number",
     [](AnalysisFiles& f) { f.write(u"Odd.RPB"_s, "\"x\"\r\n1\r\n\"A\"\r\n"); },
     [](const QString& n, qv::ReportGraph&) { return statusOf(ReadBatchReport(n, u"Odd"_s)); },
     FileFault::OtherVersion, "older version"},
    {"batch entry without its closing quote",
     [](AnalysisFiles& f) { f.write(u"Open.RPB"_s, "1\r\n3\r\n\"A\"\r\n\"B\r\n"); },
     [](const QString& n, qv::ReportGraph&) { return statusOf(ReadBatchReport(n, u"Open"_s)); },
     FileFault::Unreadable, "line 4: a quoted field has no closing quote (the batch, entry 2)"},
    {"batch entry that cannot be read after one the name rule refuses",
     [](AnalysisFiles& f) { f.write(u"Both.RPB"_s, "1\r\n3\r\n\"..\\x\"\r\n\"A\"\r\n\"B\r\n"); },
     [](const QString& n, qv::ReportGraph&) { return statusOf(ReadBatchReport(n, u"Both"_s)); },
     FileFault::Unreadable, "no closing quote (the batch, entry 3)"},
    {"batch item that climbs out", [](AnalysisFiles& f) { f.write(u"Bad.RPB"_s, "1\r\n1\r\n\"..\\x\"\r\n"); },
     [](const QString& n, qv::ReportGraph&) { return statusOf(ReadBatchReport(n, u"Bad"_s)); },
     FileFault::BadName, "..\\x"},
    {"analysis named with a path", [](AnalysisFiles&) {},
     [](const QString& n, qv::ReportGraph& g) {
         return WriteGroupActivity(n, u"../x"_s, savedGroup(), g, siteOf(n));
     },
     FileFault::BadName, "../x"},
    {"analysis named with a backslash", [](AnalysisFiles&) {},
     [](const QString& n, qv::ReportGraph&) { return statusOf(ReadDetailActivity(n, u"..\\MASTER"_s)); },
     FileFault::BadName, "..\\MASTER"},
    {"blank analysis name", [](AnalysisFiles&) {},
     [](const QString& n, qv::ReportGraph&) {
         return WriteDetailApplications(n, u"  "_s, NewDetailApplications(u"Co"_s), siteOf(n));
     },
     FileFault::BadName, "blank"},
    {"name with a control character", [](AnalysisFiles&) {},
     [](const QString& n, qv::ReportGraph&) { return statusOf(ReadAnalysisKind(n, u"a\tb"_s)); },
     FileFault::BadName, "control character"},
    {"batch named with a quote", [](AnalysisFiles&) {},
     [](const QString& n, qv::ReportGraph&) { return WriteBatchReport(n, u"a\"b"_s, {u"A"_s}, siteOf(n)); },
     FileFault::BadName, "a\"b"},
    {"batch holding a bad item", [](AnalysisFiles&) {},
     [](const QString& n, qv::ReportGraph&) {
         return WriteBatchReport(n, u"Batch"_s, {u"A"_s, u"../B"_s}, siteOf(n));
     },
     FileFault::BadName, "../B"},
    {"analysis file that links out of the network folder",
     [](AnalysisFiles& f) {
         // The target lies beside the network folder, not inside it. The link inside net points to
         // it.
         f.write(u"../Outside.RPT"_s, "1\r\n0,1\r\n");
         ASSERT_TRUE(QFile::link(f.net + u"../Outside.RPT"_s, f.net + u"Linked.RPT"_s));
     },
     [](const QString& n, qv::ReportGraph&) { return statusOf(ReadDetailApplications(n, u"Linked"_s)); },
     FileFault::BadName, "Linked.RPT is a link to "},
    {"batch item whose file, named in another case, links out of the network folder",
     [](AnalysisFiles& f) {
         f.write(u"../Outside.RPT"_s, "1\r\n0,1\r\n");
         ASSERT_TRUE(QFile::link(f.net + u"../Outside.RPT"_s, f.net + u"Linked.RPT"_s));
         // The entry is spelled "LINKED" while the link is "Linked.RPT". The refusal must still
         // reach the link and name the batch entry.
         f.write(u"Links.RPB"_s, "1\r\n2\r\n\"Kept\"\r\n\"LINKED\"\r\n");
     },
     [](const QString& n, qv::ReportGraph&) { return statusOf(ReadBatchReport(n, u"Links"_s)); },
     FileFault::BadName,
     "The batch Links cannot hold the analysis \"LINKED\": The name \"LINKED\" cannot be used: "},
    {"title with a double quote", keptGroup,
     [](const QString& n, qv::ReportGraph& g) {
         GroupActivityState s = savedGroup();
         s.options.txtRptTitle = u"The \"best\" users"_s;
         // The graph is changed inside run itself, which is why BadText cases skip the graph
         // comparison in the test body.
         g.setTitle(u"Changed since"_s);
         return WriteGroupActivity(n, u"Kept"_s, s, g, siteOf(n));
     },
     FileFault::BadText, "the report title"},
    {"legend with a line break", keptSummary,
     [](const QString& n, qv::ReportGraph&) {
         SummaryActivityState s = NewSummaryActivity(15, u"Co"_s);
         s.periods = {u"97-11-21\r\nx"_s};
         return WriteSummaryActivity(n, u"Kept"_s, s, siteOf(n));
     },
     FileFault::BadText, "the selected periods, entry 1"},
    {"cell with a double quote", keptGroup,
     [](const QString& n, qv::ReportGraph& g) {
         GroupActivityState s = savedGroup();
         s.cells[19][2] = u"6\" legend"_s;
         return WriteGroupActivity(n, u"Kept"_s, s, g, siteOf(n));
     },
     FileFault::BadText, "row 20, column 3"},
    // A filter choice the list cannot show would leave the filter off without a word.
    {"posture comparison of none of the six",
     [](AnalysisFiles& f) {
         ASSERT_TRUE(
             WriteCustomPosture(f.net, u"Odd"_s, savedPosture(), qv::ReportGraph(), siteOf(f.net)).ok());
         // Turns the saved ">=" into "=>", a comparison outside the six listed in the expected
         // error.
         f.write(u"Odd.RPT"_s, f.bytes(u"Odd.RPT"_s).replace("\">=\"", "\"=>\""));
     },
     [](const QString& n, qv::ReportGraph& g) { return statusOf(ReadCustomPosture(n, u"Odd"_s, g)); },
     FileFault::Unreadable,
     "Odd.RPT, line 15: \"=>\" is none of <, <=, =, >, >=, <> for the filter comparison"},
    {"discomfort comparison left empty",
     [](AnalysisFiles& f) {
         ASSERT_TRUE(
             WriteCustomDiscomfort(f.net, u"Odd"_s, savedDiscomfort(), qv::ReportGraph(), siteOf(f.net))
                 .ok());
         // Empties the comparison text in the saved file.
         f.write(u"Odd.RPT"_s, f.bytes(u"Odd.RPT"_s).replace("\"<>\"", "\"\""));
     },
     [](const QString& n, qv::ReportGraph& g) { return statusOf(ReadCustomDiscomfort(n, u"Odd"_s, g)); },
     FileFault::Unreadable, "for the filter comparison"},
    {"discomfort filter type of none of the six",
     [](AnalysisFiles& f) {
         ASSERT_TRUE(
             WriteCustomDiscomfort(f.net, u"Odd"_s, savedDiscomfort(), qv::ReportGraph(), siteOf(f.net))
                 .ok());
         f.write(u"Odd.RPT"_s, f.bytes(u"Odd.RPT"_s).replace("at end of shift", "now and then"));
     },
     [](const QString& n, qv::ReportGraph& g) { return statusOf(ReadCustomDiscomfort(n, u"Odd"_s, g)); },
     FileFault::Unreadable, "\"now and then\" is none of"},
    {"posture comparison that cannot be saved", [](AnalysisFiles&) {},
     [](const QString& n, qv::ReportGraph& g) {
         PostureState s = savedPosture();
         s.listCustPostFilter.clear();
         return WriteCustomPosture(n, u"Odd"_s, s, g, siteOf(n));
     },
     FileFault::BadValue, "the filter comparison cannot be saved"},
    // A text the file's code page cannot hold would reopen changed: refused, naming the character.
    {"group named outside the code page", keptGroup,
     [](const QString& n, qv::ReportGraph& g) {
         GroupActivityState s = savedGroup();
         // The error must name the first character in the text that the file cannot hold, with its
         // code point.
         s.groups.append(u"Raport \u0141\u00f3d\u017a"_s);
         return WriteGroupActivity(n, u"Kept"_s, s, g, siteOf(n));
     },
     FileFault::BadText, "\"\u0141\" (U+0141)"},
    {"batch holding an analysis named outside the code page", [](AnalysisFiles&) {},
     [](const QString& n, qv::ReportGraph&) {
         return WriteBatchReport(n, u"Batch"_s, {u"A"_s, u"\u65e5\u672c"_s}, siteOf(n));
     },
     FileFault::BadText,
     "the batch, entry 2 cannot be saved: it holds the character \"\u65e5\" (U+65E5), which the batch file "
     "cannot hold"},
    {"title in Greek", keptSummary,
     [](const QString& n, qv::ReportGraph&) {
         SummaryActivityState s = NewSummaryActivity(15, u"Co"_s);
         s.options.txtRptTitle = u"\u0391\u03b8\u03ae\u03bd\u03b1"_s;
         return WriteSummaryActivity(n, u"Kept"_s, s, siteOf(n));
     },
     FileFault::BadText, "the report title"},
};

TEST_P(AnalysisRefusals, GiveTheirOwnErrorAndChangeNothing)
{
    const Refusal& c = GetParam();
    // Runs before the snapshot, so files that prepare creates are part of what must stay
    // unchanged.
    c.prepare(*this);
    // Records each file name with its contents in base64, so a change in content, a new file or a
    // removed file all alter the list. entryList's default name order keeps the list comparable.
    const auto snapshot = [this] {
        QStringList files;
        for (const QString& name : QDir(net).entryList(QDir::Files | QDir::Hidden))
            files.append(name + u'=' + QString::fromLatin1(bytes(name).toBase64()));
        return files;
    };
    const QStringList before = snapshot();
    // untouched gets the same title, so sameAs afterwards shows whether the call changed the
    // graph.
    qv::ReportGraph graph;
    graph.setTitle(u"On screen"_s);
    qv::ReportGraph untouched;
    untouched.setTitle(u"On screen"_s);

    const FileStatus status = c.run(net, graph);
    EXPECT_EQ(status.fault(), c.fault) << status.error().toStdString();
    EXPECT_TRUE(status.error().contains(QString::fromUtf8(c.errorHolds))) << status.error().toStdString();
    EXPECT_EQ(snapshot(), before);
    // BadText cases may change the graph in their own run, as the double-quote title case does, so
    // only the other faults check it.
    if (c.fault != FileFault::BadText) {
        EXPECT_TRUE(graph.sameAs(untouched));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AnalysisRefusals, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<Refusal>& param) {
                             std::string name;
                             for (const char c : std::string(param.param.what))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// A link, a named pipe, a folder or a hard link to the user database where a save from a name
// typed in the manager writes (the analysis file, its graph settings, a batch): the save names it
// and changes nothing.
TEST_F(AnalysisFiles, WhatStandsAtASavedFilesNameIsRefusedNamedAndLeftAsItIs)
{
    const QString master = net + u"MASTER.MDB"_s;
    // The user database that planted links point to. Its bytes and inode are compared after every
    // save.
    write(u"MASTER.MDB"_s, QByteArray("SQLite format 3") + '\0' + QByteArray(" the site's users"));
    write(u"notes.txt"_s, "kept\r\n");
    const struct
    {
        const char* name;
        QString file;
        std::function<FileStatus(const QString& net, const qv::ReportGraph& graph)> save;
    } writers[] = {
        {"analysis file", u"Kept.RPT"_s,
         [](const QString& n, const qv::ReportGraph& g) {
             return WriteGroupActivity(n, u"Kept"_s, savedGroup(), g, siteOf(n));
         }},
        {"analysis graph settings", u"Kept.gsp"_s,
         [](const QString& n, const qv::ReportGraph& g) {
             return WriteGroupActivity(n, u"Kept"_s, savedGroup(), g, siteOf(n));
         }},
        {"batch", u"Week.RPB"_s,
         [](const QString& n, const qv::ReportGraph&) {
             return WriteBatchReport(n, u"Week"_s, {u"Kept"_s}, siteOf(n));
         }},
    };
    const auto snapshot = [this] {
        QStringList files;
        for (const QString& name : QDir(net).entryList(QDir::Files | QDir::Hidden))
            files.append(name + u'=' + QString::fromLatin1(bytes(name).toBase64()));
        return files;
    };
    qv::ReportGraph graph;
    fillGraph(graph);
    for (const auto& writer : writers) {
        for (const qv::test::Planted& planted : qv::test::PlantedCases) {
            SCOPED_TRACE(std::string(planted.name) + " at the " + writer.name);
            const QString path = net + writer.file;
            // The kind of file at the name and the master's inode are taken after planting, then
            // compared once the save is refused.
            qv::test::plant(planted.at, path, master, net + u"notes.txt"_s);
            const mode_t kind = qv::test::kindAt(path);
            const ino_t masterInode = qv::test::inodeOf(master);
            const QStringList before = snapshot();
            FileStatus saved;
            {
                // The deadline object lives only while the save runs and is given the planted
                // path.
                const qv::test::PipeDeadline deadline({path});
                saved = writer.save(net, graph);
            }
            EXPECT_FALSE(saved.ok());
            // The error must name the full target path followed by the planted case's own wording.
            EXPECT_TRUE(saved.error().contains(path + QString::fromLatin1(planted.says)))
                << saved.error().toStdString();
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(qv::test::inodeOf(master), masterInode);
            EXPECT_EQ(qv::test::kindAt(path), kind) << "the name still holds what was planted";
            // Removes the plant so the next case starts with nothing at the name.
            qv::test::unplant(planted.at, path);
        }
    }
}

// The graph settings saved beside an analysis are read before they are rewritten: the file's
// other sections stay, and a file that is no text (a NUL byte in it) is refused and kept.
TEST_F(AnalysisFiles, AnAnalysisGraphFileKeepsItsOtherSections)
{
    qv::ReportGraph graph;
    fillGraph(graph);
    // A hand-written settings file with a comment line and a section of its own.
    write(u"Kept.gsp"_s, "; by hand\r\n[Colours]\r\nBars=navy\r\n");
    ASSERT_TRUE(WriteGroupActivity(net, u"Kept"_s, savedGroup(), graph, siteOf(net)).ok());
    // The [Main] section is added after the existing content, which stays byte for byte.
    EXPECT_TRUE(bytes(u"Kept.gsp"_s).startsWith("; by hand\r\n[Colours]\r\nBars=navy\r\n[Main]\r\n"))
        << bytes(u"Kept.gsp"_s).toStdString();

    // The explicit length 21 keeps the bytes after the NUL: 8 for "[Main]\r\n", 9 for the title
    // line, then NUL, 0x01 and CRLF.
    const QByteArray binary("[Main]\r\nTitle=\"x\"\0\x01\r\n", 21);
    write(u"Binary.gsp"_s, binary);
    const FileStatus saved = WriteGroupActivity(net, u"Binary"_s, savedGroup(), graph, siteOf(net));
    EXPECT_EQ(saved.fault(), FileFault::WriteFailed);
    EXPECT_EQ(saved.error(), net + u"Binary.gsp is not a text file; it was not changed"_s);
    EXPECT_EQ(bytes(u"Binary.gsp"_s), binary);
    // The graph file is judged before the analysis file is written, so a refused graph file leaves
    // no .RPT either.
    EXPECT_FALSE(QFile::exists(net + u"Binary.RPT"_s));
}

TEST_F(AnalysisFiles, GraphFilesHaveTheirOwnExtension)
{
    write(u"MASTER.MDB"_s, "users");
    write(u"Team.GRP"_s, "group");
    ASSERT_TRUE(QDir().mkpath(net + u"Samples"_s));
    qv::ReportGraph graph;
    fillGraph(graph);
    // Each name already belongs to a database file, a group file and a folder. Saving appends its
    // own extensions and leaves them as they were.
    for (const QString& name : {u"MASTER.MDB"_s, u"Team.GRP"_s, u"Samples"_s}) {
        const FileStatus saved = WriteGroupActivity(net, name, savedGroup(), graph, siteOf(net));
        ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
        EXPECT_TRUE(QFile::exists(net + name + u".gsp"_s));
        qv::ReportGraph loaded;
        ASSERT_TRUE(ReadGroupActivity(net, name, loaded).ok());
        EXPECT_TRUE(loaded.sameAs(graph));
    }
    EXPECT_EQ(bytes(u"MASTER.MDB"_s), QByteArray("users"));
    EXPECT_EQ(bytes(u"Team.GRP"_s), QByteArray("group"));

    // Without a graph file the graph stays as it is.
    write(u"NoGraph.RPT"_s, bytes(u"Samples.RPT"_s));
    qv::ReportGraph kept;
    kept.setTitle(u"Kept"_s);
    qv::ReportGraph same;
    same.setTitle(u"Kept"_s);
    ASSERT_TRUE(ReadGroupActivity(net, u"NoGraph"_s, kept).ok());
    EXPECT_TRUE(kept.sameAs(same));

    // A graph file that cannot be read refuses the analysis and leaves the graph.
    write(u"Broken.RPT"_s, bytes(u"Samples.RPT"_s));
    // The graph file's Type value is not accepted, so the whole read is refused.
    write(u"Broken.gsp"_s, "[Main]\r\nType=bar\r\n");
    const FileResult<GroupActivityState> broken = ReadGroupActivity(net, u"Broken"_s, kept);
    EXPECT_EQ(broken.fault(), FileFault::Unreadable);
    EXPECT_TRUE(kept.sameAs(same));

    // Existing files are found whatever the letter case of the name.
    EXPECT_TRUE(ReadGroupActivity(net, u"master.mdb"_s, kept).ok());
}

TEST_F(AnalysisFiles, NewGroupGraphsStartFromTheDefaultFile)
{
    const QString programDir = m_dir.path() + u"/program"_s;
    ASSERT_TRUE(QDir().mkpath(programDir));
    // QV_DEFAULT_GSP is the path of a Default.gsp supplied to the build, copied into a stand-alone
    // program folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_DEFAULT_GSP), programDir + u"/Default.gsp"_s));
    qv::ReportGraph graph;
    graph.setTitle(u"Before"_s);
    graph.setType(qv::ReportGraph::LabelledSeries);
    // The third argument selects the type: false leaves Bar, true gives Line, as the two resets
    // show.
    ASSERT_TRUE(ResetAnalysisGraph(graph, programDir, false).ok());
    EXPECT_EQ(graph.title(), u"Analysis Graph"_s);
    EXPECT_EQ(graph.type(), qv::ReportGraph::Bar);
    const qv::ReportGraph::Style fixed{qv::ReportGraph::HorizontalGridLines, true, true, 1};
    EXPECT_EQ(graph.style(), fixed);
    ASSERT_TRUE(ResetAnalysisGraph(graph, programDir, true).ok());
    EXPECT_EQ(graph.type(), qv::ReportGraph::Line);

    // Without Default.gsp the graph keeps what it had and still gets the fixed settings.
    qv::ReportGraph bare;
    bare.setTitle(u"Bare"_s);
    ASSERT_TRUE(ResetAnalysisGraph(bare, m_dir.path(), true).ok());
    EXPECT_EQ(bare.title(), u"Bare"_s);
    EXPECT_EQ(bare.type(), qv::ReportGraph::Line);
}

TEST_F(AnalysisFiles, KindLinesAndNames)
{
    // Saved as Kind.RPT but read as "kind", so the look-up ignores letter case.
    write(u"Kind.RPT"_s, "1\r\n2,1\r\n");
    const FileResult<AnalysisKind> kind = ReadAnalysisKind(net, u"kind"_s);
    ASSERT_TRUE(kind.ok());
    EXPECT_EQ(*kind, (AnalysisKind{2, 1}));

    // A kind line of another main tab is one value: the next value opens the page block.
    write(u"Four.RPT"_s, "1\r\n4\r\n0\r\n");
    const FileResult<DetailApplicationsState> four = ReadDetailApplications(net, u"Four"_s);
    ASSERT_TRUE(four.ok());
    // The sub-kind reads as -1 when the kind line holds one value, and the "0" that follows
    // becomes the first list value.
    EXPECT_EQ(four->kind, (AnalysisKind{4, -1}));
    EXPECT_EQ(four->lists.fromIndex, 0);
    EXPECT_FALSE(four->lists.toIndex);

    // Blanks and dots are allowed and kept; the file name is used untrimmed.
    ASSERT_TRUE(
        WriteDetailApplications(net, u" Two words. "_s, NewDetailApplications(u"Co"_s), siteOf(net)).ok());
    EXPECT_TRUE(QFile::exists(net + u" Two words. .RPT"_s));

    // With mode -2 the item name is returned and mode becomes -1. With mode -1 the typed name is
    // returned.
    int mode = -2;
    EXPECT_EQ(AnalysisReadName(mode, u"Typed"_s, u"Item"_s), u"Item"_s);
    EXPECT_EQ(mode, -1);
    EXPECT_EQ(AnalysisReadName(mode, u"Typed"_s, u"Item"_s), u"Typed"_s);

    QStringList names = {u"Sales"_s};
    // The duplicate check is case-sensitive: "Sales" is refused as already listed, while "SALES"
    // is appended.
    EXPECT_FALSE(AddSavedName(names, u"Sales"_s));
    EXPECT_TRUE(AddSavedName(names, u"SALES"_s));
    EXPECT_EQ(names, QStringList({u"Sales"_s, u"SALES"_s}));
    // Kind {3, 2} has no message and gets an empty string.
    EXPECT_EQ(SavedMessage({2, 1}), u"Your group analysis time series analysis was saved."_s);
    EXPECT_TRUE(SavedMessage({3, 2}).isEmpty());
}

TEST_F(AnalysisFiles, ControlCharactersAreRefusedInEveryName)
{
    // ASCII names are told apart without a look-up per character: the control characters of ASCII
    // and of the rest of the code space are refused alike, by the single check and by the rule a
    // batch's entries go through, and nothing else is.
    const struct
    {
        QString name;
        bool refused;
    } cases[] = {
        {u"a\u0001b"_s, true}, {u"\u001F"_s, true},     {u"a\u007F"_s, true},   {u"a\u0085b"_s, true},
        {u"a\u009Fb"_s, true}, {u"a\u00A0b"_s, false},  {u"a ~ b"_s, false},    {u"\u00E9t\u00E9"_s, false},
        {u"\u20AC 5"_s, false}, {u"Sales 2026"_s, false}, {u"x\u2028y"_s, false},
    };
    // The rule is built once for the folder and checks names one after another, as batch entries
    // are checked. CheckAnalysisName is the one-off check.
    const AnalysisNameRule rule(net);
    for (const auto& c : cases) {
        const FileStatus single = CheckAnalysisName(net, c.name, u".RPT"_s);
        const FileStatus listed = rule.check(c.name, u".RPT"_s);
        EXPECT_EQ(!single.ok(), c.refused) << c.name.toStdString();
        EXPECT_EQ(!listed.ok(), c.refused) << c.name.toStdString();
        if (c.refused) {
            EXPECT_TRUE(listed.error().contains(u"control character"_s)) << listed.error().toStdString();
        }
    }
}

TEST_F(AnalysisFiles, NamesAreCheckedWhereverTheirCharactersLie)
{
    // Names are passed over eight characters at a time while they are plain ASCII: a character
    // the rule refuses, or one it must look at closer, is found at every place of a block and
    // across blocks, and refused for its own reason.
    const struct
    {
        QChar c;
        const char* reason; // nullptr: the name is kept
    } characters[] = {
        {u'/', "it holds /"},          {u'\\', "it holds \\"},         {u'"', "it holds \""},
        {QChar(0x01), "control"},      {QChar(0x1F), "control"},       {QChar(0x7F), "control"},
        {QChar(0x85), "control"},      {QChar(0x9F), "control"},       {QChar(0x20), nullptr},
        {QChar(0x7E), nullptr},        {QChar(0xA0), nullptr},         {QChar(0xE9), nullptr},
        {QChar(0x8000), nullptr},      {QChar(0xFF0F), nullptr},
    };
    const AnalysisNameRule rule(net);
    for (const auto& c : characters) {
        // The lengths straddle eight-character blocks (7, 8, 9, 16, 17), so every place in a
        // block, and a tail after full blocks, is tried.
        for (const int length : {1, 7, 8, 9, 16, 17, 40}) {
            for (int at = 0; at < length; ++at) {
                QString name(length, u'n');
                name[at] = c.c;
                // A single blank, or any all-blank name, trims to nothing and would be refused as
                // blank rather than for the character under test.
                if (name.trimmed().isEmpty())
                    continue;
                const FileStatus checked = rule.check(name, u".RPT"_s);
                // The character's code in hex, with its place and the name's length, so a failure
                // shows which block position went wrong.
                const std::string where = QString::number(c.c.unicode(), 16).toStdString() + " at " +
                                          std::to_string(at) + " of " + std::to_string(length);
                EXPECT_EQ(checked.ok(), c.reason == nullptr) << where;
                if (c.reason) {
                    EXPECT_TRUE(checked.error().contains(QString::fromLatin1(c.reason))) << where;
                }
            }
        }
    }
}

TEST_F(AnalysisFiles, LogoRestoreFallsBackToTheDefault)
{
    // An existing default logo. Folder.Bmp is a directory that carries a logo-like name.
    write(u"Logo.Bmp"_s, "bmp");
    const QString fallback = net + u"Logo.Bmp"_s;
    QDir().mkpath(net + u"Folder.Bmp"_s);
    struct Case
    {
        QString saved, defaultLogo, expected;
    };
    // An empty or missing saved path falls back to the default. An existing path is kept even if
    // it is a folder. A missing path with no default gives empty. "logo.bmp" exists only as
    // Logo.Bmp, yet it is kept as spelled.
    const Case cases[] = {
        {QString(), fallback, fallback},
        {net + u"Gone.Gif"_s, fallback, fallback},
        // Something that is there and no file is kept, to be said when a report would show it.
        {net + u"Folder.Bmp"_s, fallback, net + u"Folder.Bmp"_s},
        {net + u"Gone.Gif"_s, QString(), QString()},
        {net + u"logo.bmp"_s, QString(), net + u"logo.bmp"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestoredLogoPath(c.saved, c.defaultLogo), c.expected) << c.saved.toStdString();
}

TEST_F(AnalysisFiles, BatchesKeepTheirOrder)
{
    const QStringList three = {u"Zeta"_s, u"Alpha"_s, u"Mid dle"_s};
    // The trailing blank in the batch name is kept in the file name.
    ASSERT_TRUE(WriteBatchReport(net, u"Week "_s, three, siteOf(net)).ok());
    EXPECT_TRUE(QFile::exists(net + u"Week .RPB"_s));
    // Entries are written quoted, in the given order, not sorted.
    EXPECT_EQ(bytes(u"Week .RPB"_s), QByteArray("1\r\n3\r\n\"Zeta\"\r\n\"Alpha\"\r\n\"Mid dle\"\r\n"));
    FileResult<QStringList> read = ReadBatchReport(net, u"Week "_s);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, three);

    struct Case
    {
        const char* content;
        QStringList expected;
    };
    const Case cases[] = {
        {"1\r\n5\r\n\"A\"\r\n\"B\"\r\n", {u"A"_s, u"B"_s}}, // a count larger than the names present
        {"1\r\n0\r\n\"A\"\r\n", {}},                        // 0 reads none
        {"1\r\n-3\r\n\"A\"\r\n", {}},                       // nor does a negative count
        {"1\r\n1\r\n\"A\"\r\n\"B\"\r\n", {u"A"_s}},         // lines after the count are ignored
        {"1\r\n", {}},                                      // no count at all
    };
    for (const Case& c : cases) {
        write(u"Case.RPB"_s, c.content);
        read = ReadBatchReport(net, u"Case"_s);
        ASSERT_TRUE(read.ok()) << c.content << read.error().toStdString();
        EXPECT_EQ(*read, c.expected) << c.content;
    }
    // A batch file that does not exist is a Missing fault, not an empty list.
    EXPECT_EQ(ReadBatchReport(net, u"None"_s).fault(), FileFault::Missing);
}

} // namespace
