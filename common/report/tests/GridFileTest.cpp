#include "common/report/GridFile.h"

#include "common/report/GridExport.h"
#include "common/report/GraphPreview.h"
#include "common/report/GridView.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ReportPictures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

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
    QString netDir() const { return m_dir.path() + u"/"_s; }
    QString samples(const QString& name) const { return m_dir.filePath(u"Samples/"_s + name); }
    QStringList sampleFiles() const
    {
        return QDir(m_dir.filePath(u"Samples"_s)).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir m_dir;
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
    ASSERT_TRUE(qv::savePreview(netDir(), u"Weekly"_s, first)); // Samples is created when missing
    EXPECT_EQ(sampleFiles(), QStringList{u"Weekly.Rep"_s});

    ReportGrid second;
    second.setText(1, 1, u"second run"_s);
    ASSERT_TRUE(qv::savePreview(netDir(), u"Weekly"_s, second));
    ReportGrid loaded;
    ASSERT_TRUE(qv::loadGrid(loaded, qv::previewPath(netDir(), u"Weekly"_s)));
    expectSameGrid(second, loaded);

    // An old preview spelt in other letters, or hidden, is the same preview and is replaced.
    qv::test::writeBytes(samples(u"MONTHLY.REP"_s), "old preview");
    qv::test::writeBytes(samples(u".Daily.Rep"_s), "old hidden preview");
    ASSERT_TRUE(qv::savePreview(netDir(), u"Monthly"_s, second));
    ASSERT_TRUE(qv::savePreview(netDir(), u".Daily"_s, second));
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
    for (const QString& name : {u"../Weekly"_s, u"a/b"_s, u"a\\b"_s, u".."_s, u""_s}) {
        const qv::Status status = qv::savePreview(netDir(), name, grid);
        EXPECT_FALSE(status) << name.toStdString();
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{});
}

TEST_F(GridFileTest, PreviewIsNeverWrittenThroughALink)
{
    const QString outside = qv::test::writeBytes(m_dir.filePath(u"outside.txt"_s), "not a preview");
    QDir().mkpath(m_dir.filePath(u"Samples"_s));
    ASSERT_TRUE(QFile::link(outside, samples(u"Weekly.Rep"_s)));
    ASSERT_TRUE(QFile::link(m_dir.filePath(u"gone.txt"_s), samples(u"Daily.Rep"_s)));
    ReportGrid grid;
    EXPECT_FALSE(qv::savePreview(netDir(), u"Weekly"_s, grid));
    EXPECT_FALSE(qv::savePreview(netDir(), u"Daily"_s, grid));
    EXPECT_EQ(qv::test::readBytes(outside), "not a preview");
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(u"gone.txt"_s)));
}

TEST_F(GridFileTest, SamplesFolderInTheWayGivesAnErrorNamingThePreview)
{
    qv::test::writeBytes(m_dir.filePath(u"Samples"_s), "a file, not a folder");
    ReportGrid grid;
    grid.setText(1, 1, u"x"_s);
    const qv::Status status = qv::savePreview(netDir(), u"Weekly"_s, grid);
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().contains(m_dir.filePath(u"Samples/Weekly.Rep"_s)))
        << status.error().toStdString();
}

TEST_F(GridFileTest, PreviewsThatCannotBeWrittenStayAsTheyWere)
{
    const QByteArray oldReport = "the preview of an earlier run";
    const QByteArray oldGraph = "[Main]\r\nTitle=\"earlier\"\r\n";
    qv::test::writeBytes(samples(u"Weekly.Rep"_s), oldReport);
    qv::test::writeBytes(samples(u"Weekly.gsp"_s), oldGraph);
    ReportGrid grid;
    grid.setText(1, 1, QString(20000, u'x')); // larger than the files the child may write
    qv::ReportGraph graph;
    graph.setTitle(QString(200, u'g'));

    const QString said = qv::test::runWithFileSizeLimit(64, [&]() -> QString {
        return qv::savePreview(netDir(), u"Weekly"_s, grid).error() + u'\n' +
               qv::saveGraphPreview(netDir(), u"Weekly"_s, graph).error();
    });
    EXPECT_EQ(said, u"Cannot write %1: File too large\nCannot write %2: File too large"_s.arg(
                        samples(u"Weekly.Rep"_s), samples(u"Weekly.gsp"_s)));
    EXPECT_EQ(qv::test::readBytes(samples(u"Weekly.Rep"_s)), oldReport);
    EXPECT_EQ(qv::test::readBytes(samples(u"Weekly.gsp"_s)), oldGraph);
    QStringList left = sampleFiles();
    left.sort();
    EXPECT_EQ(left, (QStringList{u"Weekly.Rep"_s, u"Weekly.gsp"_s}));
}

TEST_F(GridFileTest, AGraphPreviewKeepsNothingOfAnEarlierGraph)
{
    qv::ReportGraph earlier;
    earlier.setTitle(u"earlier"_s);
    earlier.setSetCount(2);
    earlier.setPointCount(3);
    for (int set = 1; set <= 2; ++set)
        for (int point = 1; point <= 3; ++point)
            earlier.setValue(set, point, set * 10 + point);
    ASSERT_TRUE(qv::saveGraphPreview(netDir(), u"Weekly"_s, earlier));
    qv::ReportGraph later;
    later.setTitle(u"later"_s);
    later.setSetCount(1);
    later.setPointCount(1);
    later.setValue(1, 1, 7);
    ASSERT_TRUE(qv::saveGraphPreview(netDir(), u"Weekly"_s, later));
    const QByteArray file = qv::test::readBytes(samples(u"Weekly.gsp"_s));
    EXPECT_FALSE(file.contains("earlier")) << file.toStdString();
    EXPECT_FALSE(file.contains("Value2.")) << file.toStdString();
    EXPECT_FALSE(file.contains("Value1.3")) << file.toStdString();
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
