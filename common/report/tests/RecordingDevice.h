#pragma once

#include "common/report/GridPrinter.h"
#include "common/report/ReportGrid.h"

#include <QMap>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <climits>
#include <tuple>

namespace qv::test {

// A paint engine that keeps what a printout draws: every text with its page, place, colour and
// weight, and every filled rectangle's colour.
class RecordingEngine : public QPaintEngine
{
public:
    struct Text
    {
        int page;
        QString text;
        QPointF at; // on the device
        QColor colour;
        bool bold;
        QFont font;
    };

    RecordingEngine() : QPaintEngine(AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState& changed) override
    {
        if (changed.state() & DirtyTransform)
            m_transform = changed.transform();
        if (changed.state() & DirtyPen)
            m_pen = changed.pen();
        if (changed.state() & DirtyBrush)
            m_brush = changed.brush();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++images; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        ++images;
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts.append({page, item.text(), m_transform.map(p), m_pen.color(), item.font().bold(), item.font()});
    }
    void drawRects(const QRectF*, int) override { fills.insert(m_brush.color().rgb()); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}

    QList<Text> texts;
    QSet<QRgb> fills;
    int images = 0;
    int page = 1;

private:
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
};

// A device the size of a letter page's printable area at 300 dots per inch, inside margins of one
// inch at the top and bottom and a quarter inch at the sides; at 96 dots per inch it takes what a
// view paints on screen.
class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(int dpi = 300) : Dpi(dpi), Width(int(8.0 * dpi)), Height(int(9.0 * dpi)) {}

    const int Dpi;
    const int Width;
    const int Height;

    QPaintEngine* paintEngine() const override { return &engine; }
    bool newPage()
    {
        ++engine.page;
        return true;
    }

    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return Width;
        case PdmHeight:
            return Height;
        case PdmWidthMM:
            return int(Width * 25.4 / Dpi);
        case PdmHeightMM:
            return int(Height * 25.4 / Dpi);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return Dpi;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }
};

// The lines of text a printout of grid draws, top to bottom and left to right, each once (a text
// running over several cells is painted by each of them), as a person reads the paper.
inline QStringList printedLines(const ReportGrid& grid)
{
    RecordingDevice device;
    const Status printed = GridPrinter(grid).paint(device, [&device] { return device.newPage(); });
    if (!printed)
        return {QStringLiteral("not printed: ") + printed.error()};
    QMap<std::tuple<int, double, double>, QString> lines;
    for (const RecordingEngine::Text& text : device.engine.texts)
        lines.insert({text.page, text.at.y(), text.at.x()}, text.text);
    QStringList ordered;
    for (const QString& line : lines)
        if (ordered.isEmpty() || ordered.constLast() != line)
            ordered << line;
    return ordered;
}

} // namespace qv::test
