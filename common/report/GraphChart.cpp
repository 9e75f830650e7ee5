#include "GraphChart.h"

#include "ReportGraph.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSet>
#include <QValueAxis>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// The category axis takes each text once only: repeated labels (two members of the same name,
// labels switched off) are told apart by invisible zero-width spaces.
QStringList categories(const ReportGraph& graph)
{
    QStringList texts;
    QSet<QString> used;
    for (int point = 1; point <= graph.pointCount(); ++point) {
        // Never a null text: the axis drops those.
        QString text = graph.style().pointLabelsShown ? graph.pointLabel(point) : QString();
        if (text.isNull())
            text = u""_s;
        while (used.contains(text))
            text += QChar(0x200B);
        used.insert(text);
        texts << text;
    }
    return texts;
}

void addBars(QChart& chart, const ReportGraph& graph, QAbstractAxis* xAxis, QAbstractAxis* yAxis)
{
    auto* series = new QBarSeries;
    for (int set = 1; set <= graph.setCount(); ++set) {
        auto* bars = new QBarSet(graph.legend(set));
        for (int point = 1; point <= graph.pointCount(); ++point)
            bars->append(graph.value(set, point).value_or(0));
        if (graph.style().seriesStyle == 1)
            bars->setPen(QPen(Qt::black, 1));
        series->append(bars);
    }
    chart.addSeries(series);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
}

// Lines and marked points lie at the category positions 0, 1, 2...; a point without a value is
// left out.
void addPoints(QChart& chart, const ReportGraph& graph, QAbstractAxis* xAxis, QAbstractAxis* yAxis)
{
    const bool labelled = graph.type() == ReportGraph::LabelledSeries;
    const int sets = labelled ? std::min(1, graph.setCount()) : graph.setCount();
    for (int set = 1; set <= sets; ++set) {
        QXYSeries* series = nullptr;
        if (labelled) {
            auto* scatter = new QScatterSeries;
            scatter->setMarkerSize(9);
            series = scatter;
        } else {
            auto* line = new QLineSeries;
            line->setPointsVisible(graph.style().seriesStyle == 1);
            series = line;
        }
        series->setName(graph.legend(set));
        for (int point = 1; point <= graph.pointCount(); ++point) {
            if (const std::optional<double> v = graph.value(set, point))
                series->append(point - 1, *v);
        }
        chart.addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
        if (!labelled) { // wider lines in the colour the chart gave the series
            QPen pen = series->pen();
            pen.setWidthF(2.5);
            series->setPen(pen);
        }
    }
}

// Whether the graph marks its values with markers (which must show whole at the plot's edges).
bool drawsMarkers(const ReportGraph& graph)
{
    return graph.type() == ReportGraph::LabelledSeries ||
           (graph.type() == ReportGraph::Line && graph.style().seriesStyle == 1);
}

// From 0 (or the lowest value below it) to the highest value, on round numbers. Where markers sit
// on the values, the axis reaches a little past the highest and lowest of them, so that no marker
// is cut in half by the plot's edge.
void fitValues(QValueAxis& axis, const ReportGraph& graph)
{
    double low = 0;
    double high = 0;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (int set = 1; set <= graph.setCount(); ++set) {
        for (int point = 1; point <= graph.pointCount(); ++point) {
            if (const std::optional<double> v = graph.value(set, point)) {
                low = std::min(low, *v);
                high = std::max(high, *v);
                lowest = std::min(lowest, *v);
                highest = std::max(highest, *v);
            }
        }
    }
    if (high == low)
        high = low + 1;
    if (drawsMarkers(graph) && lowest <= highest) {
        // A tenth of the span each way is more than half a marker on any plot taller than 90
        // pixels; round numbers then only widen it.
        const double pad = (high - low) / 10;
        if (highest + pad > high)
            high = highest + pad;
        if (lowest - pad < low)
            low = lowest - pad;
    }
    axis.setRange(low, high);
    axis.applyNiceNumbers();
}

} // namespace

QChart* makeGraphChart(const ReportGraph& graph)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(graph.title());
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    chart->setTitleFont(titleFont);

    auto* xAxis = new QBarCategoryAxis;
    xAxis->append(categories(graph));
    xAxis->setTitleText(graph.bottomTitle());
    xAxis->setGridLineVisible(graph.style().gridLines & ReportGraph::VerticalGridLines);
    auto* yAxis = new QValueAxis;
    yAxis->setGridLineVisible(graph.style().gridLines & ReportGraph::HorizontalGridLines);
    yAxis->setLabelFormat(u"%g"_s);
    fitValues(*yAxis, graph);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);

    if (graph.type() == ReportGraph::Line || graph.type() == ReportGraph::LabelledSeries)
        addPoints(*chart, graph, xAxis, yAxis);
    else
        addBars(*chart, graph, xAxis, yAxis);

    const bool anyLegend = std::ranges::any_of(chart->series(), [](QAbstractSeries* s) {
        if (auto* bars = qobject_cast<QBarSeries*>(s))
            return std::ranges::any_of(bars->barSets(), [](QBarSet* set) { return !set->label().isEmpty(); });
        return !s->name().isEmpty();
    });
    chart->legend()->setVisible(graph.style().legendShown && anyLegend);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

} // namespace qv
