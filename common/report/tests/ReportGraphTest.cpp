#include "common/report/ReportGraph.h"

#include "common/TextFile.h"
#include "common/tests/TempFolder.h"

#include <QSignalSpy>
#include <bit>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::ReportGraph;

namespace {

// A group graph as the group reports draw it: two sets over three labelled points, one point
// left without a value, texts with blanks at their ends.
void fillGroupGraph(ReportGraph& graph)
{
    graph.setTitle(u"Analysis Graph"_s);
    graph.setBottomTitle(u"  Acme Corp "_s);
    graph.setType(ReportGraph::Line);
    graph.setStyle({ReportGraph::HorizontalGridLines, false, true, 1});
    graph.setSetCount(2);
    graph.setPointCount(3);
    graph.setLegend(1, u"Accounts"_s);
    graph.setLegend(2, u"Sales = \"West\""_s);
    graph.setPointLabel(1, u"-.56 to  1.87"_s);
    graph.setPointLabel(2, u" 1.87 to  4.29"_s);
    graph.setPointLabel(3, QString());
    graph.setValue(1, 1, 12.5);
    graph.setValue(1, 2, -3);
    graph.setValue(1, 3, 1e-7);
    graph.setValue(2, 1, 0.1 + 0.2);
    graph.setValue(2, 3, 40000);
}

} // namespace

TEST(ReportGraph, WritesBeyondTheCountsGrowTheGraph)
{
    ReportGraph graph;
    QSignalSpy changes(&graph, &ReportGraph::changed);
    graph.setValue(2, 3, 7);
    EXPECT_EQ(graph.setCount(), 2);
    EXPECT_EQ(graph.pointCount(), 3);
    EXPECT_EQ(graph.value(2, 3), 7.0);
    EXPECT_FALSE(graph.value(1, 3).has_value());
    EXPECT_FALSE(graph.value(3, 1).has_value());
    EXPECT_EQ(graph.pointLabel(4), QString());
    EXPECT_EQ(changes.count(), 1);

    graph.setPointCount(2); // drops the values of point 3
    EXPECT_FALSE(graph.value(2, 3).has_value());
    graph.setTitle(u"T"_s);
    graph.resetData();
    EXPECT_EQ(graph.setCount(), 0);
    EXPECT_EQ(graph.pointCount(), 0);
    EXPECT_EQ(graph.title(), u"T"_s);
}

TEST(ReportGraph, SavedSettingsLoadBackToTheSameGraph)
{
    TempFolder dir;
    ReportGraph saved;
    fillGroupGraph(saved);
    const QString path = dir.path(u"Samples/Weekly.gsp"_s);
    QDir().mkpath(dir.path(u"Samples"_s));
    ASSERT_TRUE(saved.save(path).ok());

    ReportGraph loaded;
    QSignalSpy changes(&loaded, &ReportGraph::changed);
    const qv::Status status = loaded.load(path);
    ASSERT_TRUE(status.ok()) << status.error().toStdString();
    EXPECT_TRUE(loaded.sameAs(saved));
    EXPECT_EQ(loaded.pointLabel(2), u" 1.87 to  4.29"_s);
    EXPECT_FALSE(loaded.value(2, 2).has_value());
    EXPECT_EQ(changes.count(), 1);

    // A second, smaller graph saved under the same section leaves no stale keys behind; other
    // sections stay.
    ASSERT_TRUE(saved.save(path, u"Other"_s).ok());
    ReportGraph small;
    small.setValue(1, 1, 5);
    ASSERT_TRUE(small.save(path).ok());
    ASSERT_TRUE(loaded.load(path).ok());
    EXPECT_TRUE(loaded.sameAs(small));
    ASSERT_TRUE(loaded.load(path, u"other"_s).ok());
    EXPECT_TRUE(loaded.sameAs(saved));
    const QByteArray file = dir.read(u"Samples/Weekly.gsp"_s);
    EXPECT_FALSE(file.left(file.indexOf("[Other]")).contains("Value2.3"));
}

// A file that cannot be read, or whose graph would be larger than a graph may be, or whose numbers
// are out of their range, is refused before anything is read, naming the file and the key; the
// graph stays as it was.
TEST(ReportGraph, AFailedLoadLeavesTheGraphAsItWas)
{
    TempFolder dir;
    struct Case
    {
        const char* name;
        QByteArray file; // empty: no file at all
        QString section;
        QString named; // in the failure, besides the file
    };
    const Case cases[] = {
        {"missing file", {}, u"Main"_s, {}},
        {"missing section", "[Other]\r\nType=6\r\n", u"Main"_s, u"Main"_s},
        {"type not a number", "[Main]\r\nType=line\r\n", u"Main"_s, u"Type"_s},
        {"value not a number", "[Main]\r\nValue1.1=12\r\nValue1.2=twelve\r\n", u"Main"_s, u"Value1.2"_s},
        {"fractional count", "[Main]\r\nPoints=2.5\r\n", u"Main"_s, u"Points"_s},
        {"negative count", "[Main]\r\nSets=-1\r\n", u"Main"_s, u"Sets"_s},
        {"huge count", "[Main]\r\nPoints=2000000000\r\n", u"Main"_s, u"Points"_s},
        {"points past the most", "[Main]\r\nSets=1\r\nPoints=100001\r\n", u"Main"_s, u"Points"_s},
        {"sets times points", "[Main]\nSets=20000\nPoints=2000\n", u"Main"_s, u"Sets"_s},
        {"one set past the bound", "[Main]\nSets=11\nPoints=100000\n", u"Main"_s, u"Sets"_s},
        {"a lone high-index value", "[Main]\nValue99999.99999=5\n", u"Main"_s, u"Value"_s},
        {"a legend past the most sets", "[Main]\nLegend100001=x\n", u"Main"_s, u"Legend"_s},
        {"a label past the most points", "[Main]\nLabel999999999999=x\n", u"Main"_s, u"Label"_s},
        {"NaN sets", "[Main]\nSets=nan\n", u"Main"_s, u"Sets"_s},
        {"infinite grid lines", "[Main]\nGridLines=inf\n", u"Main"_s, u"GridLines"_s},
        {"minus infinite grid lines", "[Main]\nGridLines=-inf\n", u"Main"_s, u"GridLines"_s},
        {"a type past its range", "[Main]\nType=1e10\n", u"Main"_s, u"Type"_s},
        {"grid lines past their range", "[Main]\nGridLines=4\n", u"Main"_s, u"GridLines"_s},
        {"a NaN value", "[Main]\nSets=1\nPoints=1\nValue1.1=nan\n", u"Main"_s, u"Value1.1"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.file.isEmpty() ? dir.path(u"none.gsp"_s) : dir.write(u"bad.gsp"_s, c.file);
        ReportGraph graph;
        fillGroupGraph(graph);
        ReportGraph before;
        fillGroupGraph(before);
        QSignalSpy changes(&graph, &ReportGraph::changed);
        const qv::Status status = graph.load(path, c.section);
        ASSERT_FALSE(status.ok());
        EXPECT_TRUE(status.error().contains(path)) << status.error().toStdString();
        EXPECT_TRUE(status.error().contains(c.named)) << status.error().toStdString();
        EXPECT_TRUE(graph.sameAs(before));
        EXPECT_EQ(changes.count(), 0);
    }
}

// A graph at the bound loads, saves and loads back the same.
TEST(ReportGraph, AGraphAtTheBoundLoads)
{
    TempFolder dir;
    const QString path =
        dir.write(u"g.gsp"_s, "[Main]\nSets=10\nPoints=100000\nValue10.100000=7\nValue1.1=-2.5\n");
    ReportGraph graph;
    const qv::Status status = graph.load(path);
    ASSERT_TRUE(status.ok()) << status.error().toStdString();
    EXPECT_EQ(qint64(graph.setCount()) * graph.pointCount(), ReportGraph::MaxValues);
    EXPECT_EQ(graph.value(10, 100000), 7.0);
    EXPECT_EQ(graph.value(1, 1), -2.5);
    EXPECT_FALSE(graph.value(5, 5).has_value());
    ASSERT_TRUE(graph.save(dir.path(u"again.gsp"_s)).ok());
    ReportGraph again;
    ASSERT_TRUE(again.load(dir.path(u"again.gsp"_s)).ok());
    EXPECT_TRUE(again.sameAs(graph));
}

TEST(ReportGraph, AHandWrittenFileLoads)
{
    TempFolder dir;
    // Keys in any case and order, texts with or without quotes, counts taken from the keys used.
    const QString path = dir.write(u"Default.gsp"_s, "; the graph of a new analysis\n"
                                                     "[main]\n"
                                                     "title = Analysis Graph\n"
                                                     "TYPE=6\n"
                                                     "gridlines=3\n"
                                                     "Label2=\" Feb\"\n"
                                                     "label1=Jan\n"
                                                     "Value1.2=4.5\n"
                                                     "; the first of a repeated key counts\n"
                                                     "VALUE1.2=9\n"
                                                     "LABEL1=Later\n"
                                                     "Type=3\n");
    ReportGraph graph;
    graph.setValue(3, 5, 1);
    const qv::Status status = graph.load(path);
    ASSERT_TRUE(status.ok()) << status.error().toStdString();
    EXPECT_EQ(graph.title(), u"Analysis Graph"_s);
    EXPECT_EQ(graph.bottomTitle(), QString());
    EXPECT_EQ(graph.type(), ReportGraph::Line);
    EXPECT_EQ(graph.style(), (ReportGraph::Style{ReportGraph::BothGridLines, true, true, 0}));
    EXPECT_EQ(graph.pointCount(), 2);
    EXPECT_EQ(graph.setCount(), 1);
    EXPECT_EQ(graph.pointLabel(1), u"Jan"_s);
    EXPECT_EQ(graph.pointLabel(2), u" Feb"_s);
    EXPECT_FALSE(graph.value(1, 1).has_value());
    EXPECT_EQ(graph.value(1, 2), 4.5);

    // A hand-written title longer than a profile value reads cut, without its closing quote.
    ASSERT_TRUE(
        graph.load(dir.write(u"Long.gsp"_s, "[Main]\r\nTitle=\"" + QByteArray(300, 'x') + "\"\r\n")).ok());
    EXPECT_EQ(graph.title(), QString(253, u'x'));

    // Only a section header: an empty bar graph with the default style.
    ASSERT_TRUE(graph.load(dir.write(u"Empty.gsp"_s, "[Main]\r\n")).ok());
    EXPECT_TRUE(graph.sameAs(ReportGraph()));
}

TEST(ReportGraph, ValuesReadAsTheirTextsReadAsNumbers)
{
    TempFolder dir;
    // Plain decimals take a shorter way than other numbers: each value must load as its text reads
    // as a number, to the last bit, and a text that is no number must still fail the load.
    const QStringList numbers = {
        u"0"_s, u"-0"_s, u"1.5"_s, u"-20"_s, u"00012.500"_s, u"0.1"_s, u"0.30000000000000004"_s,
        u"9007199254740993"_s, u"1.7976931348623157"_s, u"123456789012345678901234567890123456789"_s,
        u"0.0000000000000000000000000000000000001"_s, u"4.9406564584124654"_s,
        u"1234567890123456789012345678901234567890123"_s, u"+7"_s, u"1e3"_s, u"-2.5E-3"_s,
        u"1."_s, u".5"_s, u"-.5"_s, u"0x10"_s, u"1,5"_s, u"inf"_s, u"nan"_s, u"1e999"_s, u"-"_s,
        u"1.2.3"_s, u"--1"_s, u"\u0661"_s, u"1 2"_s, u"12abc"_s};
    for (const QString& text : numbers) {
        const QString path = dir.write(u"Number.gsp"_s, "[Main]\r\nValue1.1=" + text.toUtf8() + "\r\n");
        bool ok = false;
        const double expected = text.toDouble(&ok);
        ReportGraph graph;
        const qv::Status loaded = graph.load(path);
        if (!ok || !std::isfinite(expected)) {
            EXPECT_FALSE(loaded.ok()) << text.toStdString();
            continue;
        }
        ASSERT_TRUE(loaded.ok()) << text.toStdString() << ": " << loaded.error().toStdString();
        ASSERT_TRUE(graph.value(1, 1).has_value()) << text.toStdString();
        EXPECT_EQ(std::bit_cast<quint64>(*graph.value(1, 1)), std::bit_cast<quint64>(expected))
            << text.toStdString();
    }
}

TEST(ReportGraph, DataKeysAreKnownInAnyLetterCase)
{
    TempFolder dir;
    // Keys that begin in ASCII are compared a letter at a time, others as Qt compares without
    // case: each key below is the data key, or the plain setting, that the profile rules make it.
    enum Kind
    {
        Setting,
        Label,
        Legend,
        Value
    };
    const struct
    {
        QString key;
        Kind kind;
    } cases[] = {
        {u"Value1.1"_s, Value},     {u"vAlUe1.1"_s, Value},         {u"VALUE1.1"_s, Value},
        {u"label1"_s, Label},       {u"LaBeL1"_s, Label},           {u"LEGEND1"_s, Legend},
        {u"legend1"_s, Legend},     {u"V\u00C4LUE1.1"_s, Setting},  {u"\u0160alue1.1"_s, Setting},
        {u"Valu"_s, Setting},       {u"Value"_s, Setting},          {u"Vslue1.1"_s, Setting},
        {u"Label1x"_s, Setting},    {u"Lab\u00E9l1"_s, Setting},    {u"V@lue1.1"_s, Setting},
    };
    for (const auto& c : cases) {
        ReportGraph graph;
        const QString path = dir.write(u"Keys.gsp"_s, "[Main]\r\nSets=1\r\nPoints=1\r\n" + qv::encodeWindows1252(c.key) + "=7\r\n");
        ASSERT_TRUE(graph.load(path).ok()) << c.key.toStdString();
        EXPECT_EQ(graph.value(1, 1) == 7.0, c.kind == Value) << c.key.toStdString();
        EXPECT_EQ(graph.pointLabel(1) == u"7"_s, c.kind == Label) << c.key.toStdString();
        EXPECT_EQ(graph.legend(1) == u"7"_s, c.kind == Legend) << c.key.toStdString();
    }
}

TEST(ReportGraph, ASaveThatCannotBeWrittenFails)
{
    TempFolder dir;
    ReportGraph graph;
    fillGroupGraph(graph);
    // A folder named like the file (an analysis named "Samples"), and a title with a line break.
    EXPECT_FALSE(graph.save(dir.mkdir(u"Samples"_s)).ok());
    graph.setTitle(u"two\nlines"_s);
    EXPECT_FALSE(graph.save(dir.path(u"g.gsp"_s)).ok());
    EXPECT_FALSE(QFileInfo::exists(dir.path(u"g.gsp"_s)));
}

// Texts a graph file cannot give back unchanged are refused at save, naming the key and the
// character; the file stays as it was. The longest text a file keeps saves and loads whole.
TEST(ReportGraph, TextsTheFileCannotHoldAreRefusedAtSave)
{
    TempFolder dir;
    const QString path = dir.path(u"g.gsp"_s);
    ReportGraph saved;
    fillGroupGraph(saved);
    ASSERT_TRUE(saved.save(path).ok());
    const QByteArray before = dir.read(u"g.gsp"_s);
    struct Case
    {
        const char* name;
        std::function<void(ReportGraph&)> change;
        QString named; // in the failure
    };
    const Case cases[] = {
        {"a title past the longest text", [](ReportGraph& g) { g.setTitle(QString(253, u'x')); }, u"Title"_s},
        {"a Polish legend", [](ReportGraph& g) { g.setLegend(2, u"Raport Łódź"_s); }, u"\"Ł\" (U+0141)"_s},
        {"a Greek label", [](ReportGraph& g) { g.setPointLabel(1, u"Αθήνα"_s); }, u"Label1"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportGraph graph;
        fillGroupGraph(graph);
        c.change(graph);
        const qv::Status status = graph.save(path);
        ASSERT_FALSE(status.ok());
        EXPECT_TRUE(status.error().contains(c.named)) << status.error().toStdString();
        EXPECT_TRUE(status.error().contains(path)) << status.error().toStdString();
        EXPECT_EQ(dir.read(u"g.gsp"_s), before);
    }
    ReportGraph longest;
    fillGroupGraph(longest);
    longest.setTitle(QString(ReportGraph::MaxTextLength - 1, u'x') + u"é"_s);
    ASSERT_TRUE(longest.save(path).ok());
    ReportGraph back;
    ASSERT_TRUE(back.load(path).ok());
    EXPECT_TRUE(back.sameAs(longest));
}
