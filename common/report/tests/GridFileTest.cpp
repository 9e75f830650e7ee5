#include "common/report/GridFile.h"

#include "common/files/FileReplacement.h"
#include "common/files/FolderWalk.h"
#include "common/report/GraphPreview.h"
#include "common/report/GridExport.h"
#include "common/report/GridView.h"
#include "common/report/PreviewFiles.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "tests/support/Accounts.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/PlantedNames.h"
#include "tests/support/ReportPictures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;
using qv::CellKind;
using qv::GridBlock;
using qv::ReportGrid;

namespace {

QImage testPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x * 7 % 256, y * 11 % 256, 90, x == y ? 128 : 255));
    return image;
}

// A report with something of every kind the file must keep.
void fillSample(ReportGrid& grid)
{
    grid.setMaxRows(40);
    grid.setMaxCols(12);
    grid.setDisplayHeaders(false, false);
    grid.setGridLines(false, true);
    grid.setAllowOverflow(true);
    grid.setReadOnly(true);
    grid.setDefaultEditLength(200);
    grid.setPicture(1, 1, testPicture(12, 9));
    grid.setPicture(2, 1, testPicture(5, 7), qv::PictureAlign::Center);
    grid.setText(1, 2, u"Title"_s);
    for (int i = 0; i < 50; ++i) // overwritten texts must not come back
        grid.setText(3, 2, u"draft %1"_s.arg(i));
    grid.setText(3, 2, u"Caf\u00e9 \u20ac \u0142"_s);
    grid.setText(1, 3, QString(300, u'w'));
    grid.setNumberFormat({4, 5, 6, 6}, 2, true);
    grid.setNumber(4, 5, 1234567.891);
    grid.setNumber(5, 6, -0.5);
    grid.setNumber(6, 7, 42);
    grid.setForeground({1, 1, 12, 8}, QColor(0, 0, 128));
    grid.setBold({1, 1, 12, 8}, true);
    grid.setBackground(GridBlock::cell(2, 6), QColor(255, 128, 128));
    grid.setUnderline({1, 8, 12, 8}, true);
    grid.setAlignment({4, 2, 12, 40}, qv::HAlign::Center);
    grid.setBorders({2, 9, 5, 9}, qv::BorderBottom | qv::BorderTop, QColor(0, 0, 255));
    grid.setEditLength(GridBlock::cell(1, 10), 90);
    grid.setText(12, 40, u"last"_s);
    grid.setColWidth(1, 10);
    grid.setColWidth(3, 50);
    grid.setRowHeight(1, 47.25);
    grid.setRowHeight(4, 0);
    grid.setFrozenRows(8);
    grid.setFrozenCols(2);
    grid.setActiveCell(2, 9);
}

void expectSameGrid(const ReportGrid& a, const ReportGrid& b)
{
    ASSERT_EQ(a.maxRows(), b.maxRows());
    ASSERT_EQ(a.maxCols(), b.maxCols());
    for (int r = 1; r <= a.maxRows(); ++r) {
        EXPECT_EQ(a.rowHeight(r), b.rowHeight(r)) << r;
        for (int c = 1; c <= a.maxCols(); ++c) {
            SCOPED_TRACE(testing::Message() << "cell (" << c << ", " << r << ")");
            EXPECT_EQ(a.kind(c, r), b.kind(c, r));
            EXPECT_EQ(a.text(c, r), b.text(c, r));
            EXPECT_EQ(a.number(c, r), b.number(c, r));
            EXPECT_TRUE(a.style(c, r) == b.style(c, r));
            EXPECT_EQ(a.editLength(c, r), b.editLength(c, r));
            EXPECT_EQ(a.picture(c, r).convertToFormat(QImage::Format_ARGB32),
                      b.picture(c, r).convertToFormat(QImage::Format_ARGB32));
            EXPECT_EQ(a.pictureAlign(c, r), b.pictureAlign(c, r));
        }
    }
    for (int c = 1; c <= a.maxCols(); ++c)
        EXPECT_EQ(a.colWidth(c), b.colWidth(c)) << c;
    EXPECT_EQ(a.frozenRows(), b.frozenRows());
    EXPECT_EQ(a.frozenCols(), b.frozenCols());
    EXPECT_EQ(a.activeCol(), b.activeCol());
    EXPECT_EQ(a.activeRow(), b.activeRow());
    EXPECT_EQ(a.displayColHeaders(), b.displayColHeaders());
    EXPECT_EQ(a.displayRowHeaders(), b.displayRowHeaders());
    EXPECT_EQ(a.gridLinesHoriz(), b.gridLinesHoriz());
    EXPECT_EQ(a.gridLinesVert(), b.gridLinesVert());
    EXPECT_EQ(a.allowOverflow(), b.allowOverflow());
    EXPECT_EQ(a.readOnly(), b.readOnly());
    EXPECT_EQ(a.font(), b.font());
}

class GridFileTest : public testing::Test
{
protected:
    // The network folder holds its user database, which no preview may replace.
    void SetUp() override { qv::test::writeBytes(master(), masterBytes); }

    QString netDir() const { return m_dir.path() + u"/"_s; }
    QString master() const { return m_dir.filePath(u"MASTER.MDB"_s); }
    qv::SiteDatabases site() const { return qv::SiteDatabases::inNetwork(netDir(), u"MASTER.MDB"_s); }
    QString samples(const QString& name) const { return m_dir.filePath(u"Samples/"_s + name); }
    // The preview file (Samples/<name>.Rep or .gsp) holds the run whose grid and graph are
    // titled "this run".
    void expectThisRun(const QString& file) const
    {
        SCOPED_TRACE(file.toStdString());
        if (file.endsWith(u".gsp"_s)) {
            qv::ReportGraph written;
            ASSERT_TRUE(written.load(samples(file)));
            EXPECT_EQ(written.title(), u"this run"_s);
        } else {
            ReportGrid written;
            ASSERT_TRUE(qv::loadGrid(written, samples(file)));
            EXPECT_EQ(written.text(1, 1), u"this run"_s);
        }
    }
    QStringList sampleFiles() const
    {
        return QDir(m_dir.filePath(u"Samples"_s)).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir m_dir;
    const QByteArray masterBytes = QByteArray("SQLite format 3") + '\0' + QByteArray(" the site's users");
};

} // namespace

TEST_F(GridFileTest, SaveThenLoadGivesBackTheWholeGrid)
{
    ReportGrid saved;
    fillSample(saved);
    const QString path = m_dir.filePath(u"report.Rep"_s);
    ASSERT_TRUE(qv::saveGrid(saved, path));

    ReportGrid loaded;
    loaded.setText(30, 30, u"junk from before"_s);
    loaded.setFrozenRows(3);
    const qv::Status status = qv::loadGrid(loaded, path);
    ASSERT_TRUE(status) << status.error().toStdString();
    expectSameGrid(saved, loaded);
    EXPECT_EQ(loaded.text(3, 2), u"Caf\u00e9 \u20ac \u0142"_s);
    EXPECT_EQ(loaded.text(4, 5), u"1,234,567.89"_s);
    EXPECT_EQ(loaded.kind(1, 1), CellKind::Picture);
    EXPECT_EQ(loaded.text(30, 30), QString());

    // The loaded grid goes on like any other: rewriting and saving again.
    loaded.setText(1, 2, u"New title"_s);
    ASSERT_TRUE(qv::saveGrid(loaded, path));
    ReportGrid again;
    ASSERT_TRUE(qv::loadGrid(again, path));
    expectSameGrid(loaded, again);
    EXPECT_FALSE(qv::test::readBytes(path).contains("draft"));
}

TEST_F(GridFileTest, DamagedOrForeignFilesAreRefusedAndTheGridKept)
{
    ReportGrid sample;
    fillSample(sample);
    const QString good = m_dir.filePath(u"good.Rep"_s);
    ASSERT_TRUE(qv::saveGrid(sample, good));
    const QByteArray bytes = qv::test::readBytes(good);

    QByteArray newer = bytes;
    newer[8] = char(2); // version 2
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text file", QByteArray("Name,Value\r\n")},
        {"newer version", newer},
        {"cut in the header", bytes.left(20)},
        {"cut in the middle", bytes.left(bytes.size() / 2)},
        {"cut before the end mark", bytes.left(bytes.size() - 2)},
    };
    for (const auto& c : cases) {
        const QString path = qv::test::writeBytes(m_dir.filePath(u"bad.Rep"_s), c.bytes);
        ReportGrid grid;
        grid.setText(1, 1, u"kept"_s);
        const qv::Status status = qv::loadGrid(grid, path);
        ASSERT_FALSE(status) << c.name;
        EXPECT_TRUE(status.error().contains(path)) << c.name;
        EXPECT_EQ(grid.text(1, 1), u"kept"_s) << c.name;
        EXPECT_EQ(grid.kind(2, 1), CellKind::Empty) << c.name;
    }
    ReportGrid grid;
    EXPECT_FALSE(qv::loadGrid(grid, m_dir.filePath(u"missing.Rep"_s)));
}

TEST_F(GridFileTest, PreviewIsWrittenUnderSamplesAndReplacedWhole)
{
    ReportGrid first;
    fillSample(first);
    ASSERT_TRUE(qv::savePreview(netDir(), u"Weekly"_s, first, site())); // Samples is created when missing
    EXPECT_EQ(sampleFiles(), QStringList{u"Weekly.Rep"_s});

    ReportGrid second;
    second.setText(1, 1, u"second run"_s);
    ASSERT_TRUE(qv::savePreview(netDir(), u"Weekly"_s, second, site()));
    ReportGrid loaded;
    ASSERT_TRUE(qv::loadGrid(loaded, qv::previewPath(netDir(), u"Weekly"_s)));
    expectSameGrid(second, loaded);

    // An old preview spelt in other letters, or hidden, is the same preview and is replaced.
    qv::test::writeBytes(samples(u"MONTHLY.REP"_s), "old preview");
    qv::test::writeBytes(samples(u".Daily.Rep"_s), "old hidden preview");
    ASSERT_TRUE(qv::savePreview(netDir(), u"Monthly"_s, second, site()));
    ASSERT_TRUE(qv::savePreview(netDir(), u".Daily"_s, second, site()));
    EXPECT_EQ(sampleFiles(), (QStringList{u".Daily.Rep"_s, u"MONTHLY.REP"_s, u"Weekly.Rep"_s}));
    for (const QString& name : {u"MONTHLY.REP"_s, u".Daily.Rep"_s}) {
        ReportGrid grid;
        ASSERT_TRUE(qv::loadGrid(grid, samples(name))) << name.toStdString();
        EXPECT_EQ(grid.text(1, 1), u"second run"_s);
    }
}

TEST_F(GridFileTest, PreviewNamesThatLeaveTheFolderAreRefused)
{
    ReportGrid grid;
    for (const QString& name : {u"../Weekly"_s, u"a/b"_s, u"a\\b"_s, u".."_s}) {
        const qv::Status status = qv::savePreviews(netDir(), name, site(), grid, nullptr);
        EXPECT_FALSE(status) << name.toStdString();
    }
    EXPECT_TRUE(qv::savePreviews(netDir(), QString(), site(), grid, nullptr)) << "no analysis, no preview";
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{u"MASTER.MDB"_s});
}

// A link, a named pipe, a folder or a hard link to the user database at a preview's name: the
// save names it and leaves it as it is, and the run's other preview is written all the same.
TEST_F(GridFileTest, WhatStandsAtAPreviewsNameIsRefusedNamedAndLeftAsItIs)
{
    const QString notes = qv::test::writeBytes(m_dir.filePath(u"notes.txt"_s), "not a preview");
    ReportGrid grid;
    grid.setText(1, 1, u"this run"_s);
    qv::ReportGraph graph;
    graph.setTitle(u"this run"_s);
    for (const QString& extension : {u".Rep"_s, u".gsp"_s}) {
        for (const qv::test::Planted& planted : qv::test::PlantedCases) {
            SCOPED_TRACE(std::string(planted.name) + " at the " + extension.toStdString());
            QDir(m_dir.filePath(u"Samples"_s)).removeRecursively();
            QDir().mkpath(m_dir.filePath(u"Samples"_s));
            const QString path = samples(u"Weekly"_s + extension);
            qv::test::plant(planted.at, path, master(), notes);
            const mode_t kind = qv::test::kindAt(path);
            const ino_t masterInode = qv::test::inodeOf(master());
            qv::Status saved;
            {
                const qv::test::PipeDeadline deadline({path});
                saved = qv::savePreviews(netDir(), u"Weekly"_s, site(), grid, &graph);
            }
            EXPECT_EQ(saved.error().left(path.size() + qstrlen(planted.says)),
                      path + QString::fromLatin1(planted.says));
            EXPECT_EQ(qv::test::readBytes(master()), masterBytes);
            EXPECT_EQ(qv::test::inodeOf(master()), masterInode);
            EXPECT_EQ(qv::test::readBytes(notes), "not a preview");
            EXPECT_EQ(qv::test::kindAt(path), kind) << "the name still holds what was planted";
            expectThisRun(extension == u".Rep"_s ? u"Weekly.gsp"_s : u"Weekly.Rep"_s);
            qv::test::unplant(planted.at, path);
        }
    }
    // A link to nothing is not followed to make a file.
    ASSERT_TRUE(QFile::link(m_dir.filePath(u"gone.txt"_s), samples(u"Daily.Rep"_s)));
    EXPECT_FALSE(qv::savePreview(netDir(), u"Daily"_s, grid, site()));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(u"gone.txt"_s)));
}

TEST_F(GridFileTest, SamplesFolderInTheWayGivesAnErrorNamingThePreview)
{
    qv::test::writeBytes(m_dir.filePath(u"Samples"_s), "a file, not a folder");
    ReportGrid grid;
    grid.setText(1, 1, u"x"_s);
    const qv::Status status = qv::savePreview(netDir(), u"Weekly"_s, grid, site());
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().contains(m_dir.filePath(u"Samples/Weekly.Rep"_s)))
        << status.error().toStdString();
}

// A NETDIR the account may not write, without its Samples folder: the preview's failure gives the
// reason the folder could not be made, whether the folder is known as a network folder (as the
// programs make their NETDIR) or not.
TEST_F(GridFileTest, APreviewWhoseFolderCannotBeMadeSaysWhy)
{
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    ReportGrid grid;
    grid.setText(1, 1, u"x"_s);
    for (const bool network : {true, false}) {
        SCOPED_TRACE(network ? "a network folder" : "a folder of no network");
        const QString folder = m_dir.filePath(network ? u"network/"_s : u"plain/"_s);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        if (network)
            qv::addNetworkFolder(folder);
        const qv::SiteDatabases site = qv::SiteDatabases::inNetwork(folder, u"MASTER.MDB"_s);
        qv::Status saved;
        {
            const qv::test::OrdinaryAccount ordinary;
            saved = qv::savePreview(folder, u"Weekly"_s, grid, site);
        }
        const QString says = u"Cannot write %1Samples/Weekly.Rep: Cannot make the folder %1Samples: "
                             u"Permission denied"_s.arg(folder);
        EXPECT_EQ(saved.error().toStdString(), says.toStdString());
        EXPECT_FALSE(QFileInfo::exists(folder + u"Samples"_s));
    }
}

// A run whose preview cannot be replaced (a full disk, a title the graph file cannot hold) leaves
// no preview of an earlier run under the analysis's name: the file is removed and the error says
// so, while the run's other preview is written.
TEST_F(GridFileTest, APreviewThatCannotBeReplacedIsRemovedAndTheOtherWritten)
{
    ReportGrid grid;
    grid.setText(1, 1, u"this run"_s);
    const struct
    {
        const char* name;
        QString failing;    // the preview that cannot be replaced
        QString graphTitle; // of this run's graph
        const char* reason; // what the error says after the file
        bool diskFull;      // every write of the failing file fails at fsync()
    } cases[] = {
        {"report on a full disk", u"Weekly.Rep"_s, u"this run"_s, ": No space left on device", true},
        {"graph on a full disk", u"Weekly.gsp"_s, u"this run"_s, ": No space left on device", true},
        {"graph whose title the file cannot hold", u"Weekly.gsp"_s, QString(300, u'g'), ": Title is longer",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::writeBytes(samples(u"Weekly.Rep"_s), "the preview of an earlier run");
        qv::test::writeBytes(samples(u"Weekly.gsp"_s), "[Main]\r\nTitle=\"earlier run\"\r\n");
        qv::ReportGraph graph;
        graph.setTitle(c.graphTitle);
        qv::Status saved;
        {
            std::optional<qv::test::WriteFault> full;
            if (c.diskFull)
                full.emplace(qv::WriteStep::Sync, ENOSPC, c.failing);
            saved = qv::savePreviews(netDir(), u"Weekly"_s, site(), grid, &graph);
        }
        ASSERT_FALSE(saved);
        EXPECT_TRUE(saved.error().contains(samples(c.failing))) << saved.error().toStdString();
        EXPECT_TRUE(saved.error().contains(QString::fromLatin1(c.reason))) << saved.error().toStdString();
        EXPECT_TRUE(saved.error().endsWith(u"; the earlier preview was removed"_s))
            << saved.error().toStdString();
        EXPECT_EQ(sampleFiles(),
                  QStringList{c.failing == u"Weekly.Rep"_s ? u"Weekly.gsp"_s : u"Weekly.Rep"_s});
        expectThisRun(c.failing == u"Weekly.Rep"_s ? u"Weekly.gsp"_s : u"Weekly.Rep"_s);
        QDir(m_dir.filePath(u"Samples"_s)).removeRecursively();
    }
}

// The graph preview is written anew on every run: nothing of an earlier file is read or kept,
// and a name hard-linked to another file is parted from it, the other file keeping its bytes.
TEST_F(GridFileTest, AGraphPreviewIsWrittenAnew)
{
    qv::ReportGraph graph;
    graph.setTitle(u"later"_s);
    graph.setSetCount(1);
    graph.setPointCount(1);
    graph.setValue(1, 1, 7);
    ASSERT_TRUE(qv::saveGraphPreview(netDir(), u"Fresh"_s, graph, site()));
    const QByteArray fresh = qv::test::readBytes(samples(u"Fresh.gsp"_s));
    ASSERT_TRUE(fresh.startsWith("[Main]\r\nTitle=\"later\"\r\n")) << fresh.toStdString();

    qv::ReportGraph earlier;
    earlier.setTitle(u"earlier"_s);
    earlier.setSetCount(2);
    earlier.setPointCount(3);
    for (int set = 1; set <= 2; ++set)
        for (int point = 1; point <= 3; ++point)
            earlier.setValue(set, point, set * 10 + point);
    ASSERT_TRUE(qv::saveGraphPreview(netDir(), u"Weekly"_s, earlier, site()));
    const QByteArray otherLines = "; kept by hand\r\n[Other]\r\nKey=1\r\n";
    qv::test::writeBytes(samples(u"Weekly.gsp"_s),
                         otherLines + qv::test::readBytes(samples(u"Weekly.gsp"_s)));
    ASSERT_TRUE(qv::saveGraphPreview(netDir(), u"Weekly"_s, graph, site()));
    EXPECT_EQ(qv::test::readBytes(samples(u"Weekly.gsp"_s)), fresh);

    const QString other = qv::test::writeBytes(m_dir.filePath(u"notes.txt"_s), "[Notes]\r\nKept=1\r\n");
    const ino_t otherInode = qv::test::inodeOf(other);
    ASSERT_EQ(
        ::link(QFile::encodeName(other).constData(), QFile::encodeName(samples(u"Linked.gsp"_s)).constData()),
        0);
    ASSERT_TRUE(qv::saveGraphPreview(netDir(), u"Linked"_s, graph, site()));
    EXPECT_EQ(qv::test::readBytes(samples(u"Linked.gsp"_s)), fresh);
    EXPECT_EQ(qv::test::readBytes(other), "[Notes]\r\nKept=1\r\n");
    EXPECT_EQ(qv::test::inodeOf(other), otherInode);
}

// A report file declares its sheet's size: one larger than any report (a 92-byte file declaring
// 16.7 M x 65,536 cells), or with frozen panes or an active cell outside its sheet, is refused as
// damaged. A file at the bound shows and exports every declared row and column.
TEST_F(GridFileTest, DeclaredSheetsPastTheBoundAreRefused)
{
    const QString path = m_dir.filePath(u"declared.Rep"_s);
    const auto declared = [&](int rows, int cols) {
        ReportGrid grid;
        grid.setMaxRows(rows);
        grid.setMaxCols(cols);
        grid.setText(1, 1, u"Title"_s);
        EXPECT_TRUE(qv::saveGrid(grid, path));
        return qv::test::readBytes(path);
    };
    const QByteArray huge = declared(1 << 24, 1 << 16);
    EXPECT_LT(huge.size(), 120);
    constexpr int Cols = 16;
    constexpr int BoundRows = int(qv::MaxReportCells / Cols);
    const QByteArray past = declared(BoundRows + 1, Cols);
    // Header bytes of a small sheet: rows, columns, frozen rows and columns, active column and row.
    QByteArray small = declared(10, 5);
    ASSERT_EQ(small.mid(10, 6), QByteArray("\x0a\x05\x00\x00\x01\x01", 6));
    const auto patched = [&](int at, char value) {
        QByteArray bytes = small;
        bytes[10 + at] = value;
        return bytes;
    };
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"16.7 M x 65,536 cells", huge},
        {"one row past the bound", past},
        {"frozen rows past the sheet", patched(2, 11)},
        {"frozen columns past the sheet", patched(3, 6)},
        {"active column past the sheet", patched(4, 6)},
        {"active row past the sheet", patched(5, 11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::writeBytes(path, c.bytes);
        ReportGrid grid;
        grid.setText(1, 1, u"kept"_s);
        const qv::Status status = qv::loadGrid(grid, path);
        ASSERT_FALSE(status);
        EXPECT_TRUE(status.error().contains(path)) << status.error().toStdString();
        EXPECT_TRUE(status.error().contains(u"damaged"_s));
        EXPECT_EQ(grid.text(1, 1), u"kept"_s);
    }
    // Panes and the active cell of a grid that lie outside it are saved inside it.
    ReportGrid outside;
    outside.setMaxRows(10);
    outside.setMaxCols(5);
    outside.setFrozenRows(12);
    outside.setActiveCell(7, 30);
    ASSERT_TRUE(qv::saveGrid(outside, path));
    ReportGrid inside;
    ASSERT_TRUE(qv::loadGrid(inside, path));
    EXPECT_EQ(inside.frozenRows(), 10);
    EXPECT_EQ(inside.activeCol(), 5);
    EXPECT_EQ(inside.activeRow(), 10);

    // At the bound: loaded, shown and exported whole.
    qv::test::writeBytes(path, declared(BoundRows, Cols));
    ReportGrid atBound;
    ASSERT_TRUE(qv::loadGrid(atBound, path));
    EXPECT_EQ(atBound.maxRows(), BoundRows);
    qv::GridView view;
    view.setGrid(&atBound);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.model()->rowCount(), BoundRows);
    view.scrollToBottom();
    EXPECT_FALSE(view.grab().isNull());
    const QByteArray exported = qv::exportGridBytes(atBound, u',');
    EXPECT_EQ(exported.count("\r\n"), BoundRows);
    const QByteArray firstLine = QByteArray("\"Title\"") + QByteArray(",\"\"").repeated(Cols - 1) + "\r\n";
    EXPECT_TRUE(exported.startsWith(firstLine));
}

// A preview may hold 16 million pixels of pictures in all. A file past that is refused by the
// sizes in the pictures' headers: a picture whose header claims 20,000 x 20,000 pixels but whose
// data cannot be decoded is refused for its size, not as damaged, so it was never decoded.
TEST_F(GridFileTest, PicturesPastThePixelBudgetAreRefusedBeforeDecoding)
{
    const QByteArray thousand = qv::test::pngBytes(qv::test::uniformPicture(1000, 1000));
    const struct
    {
        const char* name;
        int count;
        QByteArray png;
        bool loads;
    } cases[] = {
        {"a header claiming 400 million pixels", 1, qv::test::hugePngHeader(), false},
        {"17 uniform pictures of a million pixels", 17, thousand, false},
        {"16 uniform pictures of a million pixels", 16, thousand, true},
    };
    const QString path = m_dir.filePath(u"pictures.Rep"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::writeReportWithPictures(path, c.count, c.png);
        ReportGrid grid;
        grid.setText(1, 1, u"kept"_s);
        const qv::Status status = qv::loadGrid(grid, path);
        if (c.loads) {
            ASSERT_TRUE(status) << status.error().toStdString();
            EXPECT_EQ(grid.text(1, 1), u"Title"_s);
            EXPECT_EQ(grid.picture(2, c.count + 1).size(), QSize(1000, 1000));
            continue;
        }
        ASSERT_FALSE(status);
        EXPECT_TRUE(status.error().contains(path)) << status.error().toStdString();
        EXPECT_TRUE(status.error().contains(u"16,000,000 pixels"_s)) << status.error().toStdString();
        EXPECT_EQ(grid.text(1, 1), u"kept"_s);
    }
}
