#pragma once

#include "common/Result.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace qv {

class IniFile;

// The graph of a report: titles, a type, named style settings and the data (data sets of values
// over labelled points, one legend text per set). Sets and points count from 1. A point of a set
// may have no value (the group graph leaves the columns its summary row does not show empty).
// Every change emits changed(); a view redraws once per turn of the event loop.
// Settings and data are saved to and loaded from a profile-style text file (see docs/files.md).
class ReportGraph : public QObject
{
    Q_OBJECT

public:
    // The graph type codes the analysis files store.
    enum Type
    {
        Bar = 3,
        Line = 6,
        LabelledSeries = 9, // the first data set alone, one marked value per labelled point
    };

    // Which value-axis grid lines are drawn.
    enum GridLines
    {
        NoGridLines = 0,
        HorizontalGridLines = 1,
        VerticalGridLines = 2,
        BothGridLines = 3,
    };

    // The style settings, each saved under its own key.
    struct Style
    {
        int gridLines = NoGridLines;
        bool legendShown = true;
        bool pointLabelsShown = true;
        // 0: plain lines and bars; 1: lines with a marker on every point, bars with an outline.
        int seriesStyle = 0;

        friend bool operator==(const Style&, const Style&) = default;
    };

    static inline const QString DefaultSection = QStringLiteral("Main");
    // The most sets, points and values (sets x points) a loaded graph may hold: room for the
    // largest graphs the programs draw (20 series over every day of a century of history; one
    // point per member of a group).
    static constexpr int MaxCount = 100000;
    static constexpr qint64 MaxValues = 1000000;

    explicit ReportGraph(QObject* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString bottomTitle() const { return m_bottomTitle; }
    void setBottomTitle(const QString& title);
    // Any code is kept; codes other than Line and LabelledSeries are drawn as bars.
    int type() const { return m_type; }
    void setType(int type);
    const Style& style() const { return m_style; }
    void setStyle(const Style& style);

    int setCount() const { return int(m_sets.size()); }
    // Growing adds empty sets; shrinking drops the last ones with their values.
    void setSetCount(int count);
    int pointCount() const { return int(m_labels.size()); }
    void setPointCount(int count);

    // Reads outside the counts give an empty text or no value; writes beyond them grow the graph.
    QString pointLabel(int point) const;
    void setPointLabel(int point, const QString& label);
    QString legend(int set) const;
    void setLegend(int set, const QString& legend);
    std::optional<double> value(int set, int point) const;
    void setValue(int set, int point, double value);
    void clearValue(int set, int point);

    // Empties the data (sets, points, labels, legends, values); titles, type and style stay.
    void resetData();
    // Asks every view to draw the graph as it is now.
    void draw();

    // The longest title, label or legend a graph file keeps.
    static constexpr int MaxTextLength = 252;

    // What becomes of a file that was at the name before a save.
    enum class EarlierFile
    {
        KeepOtherSections, // read, and kept but for the section saved
        WrittenAnew,       // neither read nor kept: the file holds the section alone
    };

    // Paths are full paths (a bare file name would name a file in the INI folder).
    // Writes titles, type, style and all data as the section (replacing an earlier section of that
    // name, keeping the file's other sections); the file is replaced whole. A text longer than
    // MaxTextLength or holding a character windows-1252 has no byte for is refused, naming its
    // key, and the file stays as it was.
    Status save(const QString& path, const QString& section = DefaultSection) const;
    // The same into an INI file (one the program writes on its own, see IniFile::ownFile), its
    // earlier content kept but for the section, or not read at all.
    Status save(const IniFile& file, const QString& section = DefaultSection,
                EarlierFile earlier = EarlierFile::KeepOtherSections) const;
    // Replaces everything with the section's content (missing keys take their defaults; the
    // counts default to the highest index of their keys). A missing or unreadable file, a missing
    // section, a value that is not a finite number, a setting outside its range, or counts past
    // MaxCount or MaxValues fail, naming the file and the key, and leave the graph as it was.
    Status load(const QString& path, const QString& section = DefaultSection);

    // Same titles, type, style and data.
    bool sameAs(const ReportGraph& other) const;

Q_SIGNALS:
    void changed();

private:
    struct DataSet
    {
        QString legend;
        QList<std::optional<double>> values; // one per point

        friend bool operator==(const DataSet&, const DataSet&) = default;
    };

    void copyFrom(const ReportGraph& other);
    void growTo(int set, int point);

    QString m_title;
    QString m_bottomTitle;
    int m_type = Bar;
    Style m_style;
    QList<QString> m_labels; // one per point
    QList<DataSet> m_sets;
};

} // namespace qv
