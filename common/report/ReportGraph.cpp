#include "ReportGraph.h"

#include "common/IniFile.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// Texts are written between double quotes so that leading and trailing blanks survive the
// profile rule that trims values; a hand-written text without quotes reads as it stands.
QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

QString unquoted(const QString& value)
{
    if (!value.startsWith(u'"'))
        return value;
    // A text cut at the longest value the profile rules read has lost its closing quote.
    const bool closed = value.size() >= 2 && value.endsWith(u'"');
    return value.mid(1, value.size() - (closed ? 2 : 1));
}

QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The keys of one section, looked up without regard to case.
class SectionKeys
{
public:
    SectionKeys(const QList<IniEntry>& entries, QString where) : m_entries(entries), m_where(std::move(where))
    {
        m_values.reserve(entries.size());
        for (const IniEntry& entry : entries)
            m_values.insert(entry.key.toLower(), entry.value);
    }

    const QHash<QString, QString>& all() const { return m_values; }
    bool has(const QString& key) const { return m_values.contains(key.toLower()); }
    QString text(const QString& key) const { return unquoted(m_values.value(key.toLower())); }

    // The key's number, the fallback when the key is missing, or a failure naming the key (a
    // text, NaN or an infinity).
    Expected<double> number(const QString& key, double fallback) const { return parse(key, fallback); }
    // A value read as a number, or a failure naming its key.
    Expected<double> numberOf(const QString& key, const QString& value) const
    {
        bool ok = false;
        const double read = value.toDouble(&ok);
        if (!ok || !std::isfinite(read))
            return Expected<double>::failure(failureText(key));
        return read;
    }
    // The key's whole number within low..high, the fallback when the key is missing, or a
    // failure naming the key.
    Expected<int> whole(const QString& key, int fallback, int low, int high) const
    {
        const Expected<double> read = parse(key, fallback);
        if (!read)
            return read.status();
        if (*read < low || *read > high)
            return Expected<int>::failure(
                u"%1: %2 lies outside %3 to %4: %5"_s.arg(m_where, name(key)).arg(low).arg(high).arg(rawValue(key)));
        if (*read != std::floor(*read))
            return Expected<int>::failure(failureText(key));
        return int(*read);
    }

private:
    Expected<double> parse(const QString& key, double fallback) const
    {
        if (!has(key))
            return fallback;
        bool ok = false;
        const double read = m_values.value(key.toLower()).toDouble(&ok);
        if (!ok || !std::isfinite(read))
            return Expected<double>::failure(failureText(key));
        return read;
    }

    QString rawValue(const QString& key) const { return m_values.value(key.toLower()); }
    // The key as the file spells it (looked up only for a failure).
    QString name(const QString& key) const
    {
        for (const IniEntry& entry : m_entries) {
            if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
                return entry.key;
        }
        return key;
    }

    QString failureText(const QString& key) const
    {
        return u"%1: %2 is not a number: %3"_s.arg(m_where, name(key), rawValue(key));
    }

    const QList<IniEntry>& m_entries;
    QString m_where;
    QHash<QString, QString> m_values;
};

// What a data key (in lower case) names: Label<point>, Legend<set> or Value<set>.<point>.
struct DataKey
{
    enum Kind
    {
        None,
        Label,
        Legend,
        Value
    } kind = None;
    qint64 set = 0;
    qint64 point = 0;
};

// The decimal digits from pos on (at most twelve), as a number; false when there are none.
bool readIndex(QStringView text, qsizetype& pos, qint64& value)
{
    const qsizetype start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
        if (pos - start == 12)
            return false;
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
    }
    return pos > start;
}

DataKey dataKey(QStringView key)
{
    DataKey k;
    qsizetype pos = 0;
    if (key.startsWith(u"label")) {
        pos = 5;
        if (readIndex(key, pos, k.point) && pos == key.size())
            k.kind = DataKey::Label;
    } else if (key.startsWith(u"legend")) {
        pos = 6;
        if (readIndex(key, pos, k.set) && pos == key.size())
            k.kind = DataKey::Legend;
    } else if (key.startsWith(u"value")) {
        pos = 5;
        if (readIndex(key, pos, k.set) && pos < key.size() && key[pos] == u'.' && readIndex(key, ++pos, k.point) &&
            pos == key.size())
            k.kind = DataKey::Value;
    }
    return k;
}

} // namespace

ReportGraph::ReportGraph(QObject* parent) : QObject(parent) {}

void ReportGraph::setTitle(const QString& title)
{
    m_title = title;
    Q_EMIT changed();
}

void ReportGraph::setBottomTitle(const QString& title)
{
    m_bottomTitle = title;
    Q_EMIT changed();
}

void ReportGraph::setType(int type)
{
    m_type = type;
    Q_EMIT changed();
}

void ReportGraph::setStyle(const Style& style)
{
    m_style = style;
    Q_EMIT changed();
}

void ReportGraph::setSetCount(int count)
{
    m_sets.resize(std::max(0, count));
    for (DataSet& set : m_sets)
        set.values.resize(m_labels.size());
    Q_EMIT changed();
}

void ReportGraph::setPointCount(int count)
{
    m_labels.resize(std::max(0, count));
    for (DataSet& set : m_sets)
        set.values.resize(m_labels.size());
    Q_EMIT changed();
}

void ReportGraph::growTo(int set, int point)
{
    if (point > m_labels.size())
        m_labels.resize(point);
    if (set > m_sets.size())
        m_sets.resize(set);
    for (DataSet& each : m_sets)
        each.values.resize(m_labels.size());
}

QString ReportGraph::pointLabel(int point) const
{
    return point >= 1 && point <= m_labels.size() ? m_labels[point - 1] : QString();
}

void ReportGraph::setPointLabel(int point, const QString& label)
{
    if (point < 1)
        return;
    growTo(0, point);
    m_labels[point - 1] = label;
    Q_EMIT changed();
}

QString ReportGraph::legend(int set) const
{
    return set >= 1 && set <= m_sets.size() ? m_sets[set - 1].legend : QString();
}

void ReportGraph::setLegend(int set, const QString& legend)
{
    if (set < 1)
        return;
    growTo(set, 0);
    m_sets[set - 1].legend = legend;
    Q_EMIT changed();
}

std::optional<double> ReportGraph::value(int set, int point) const
{
    if (set < 1 || set > m_sets.size() || point < 1 || point > m_labels.size())
        return std::nullopt;
    return m_sets[set - 1].values[point - 1];
}

void ReportGraph::setValue(int set, int point, double value)
{
    if (set < 1 || point < 1)
        return;
    growTo(set, point);
    m_sets[set - 1].values[point - 1] = value;
    Q_EMIT changed();
}

void ReportGraph::clearValue(int set, int point)
{
    if (set < 1 || set > m_sets.size() || point < 1 || point > m_labels.size())
        return;
    m_sets[set - 1].values[point - 1].reset();
    Q_EMIT changed();
}

void ReportGraph::resetData()
{
    m_labels.clear();
    m_sets.clear();
    Q_EMIT changed();
}

void ReportGraph::draw()
{
    Q_EMIT changed();
}

bool ReportGraph::sameAs(const ReportGraph& other) const
{
    return m_title == other.m_title && m_bottomTitle == other.m_bottomTitle && m_type == other.m_type &&
           m_style == other.m_style && m_labels == other.m_labels && m_sets == other.m_sets;
}

void ReportGraph::copyFrom(const ReportGraph& other)
{
    m_title = other.m_title;
    m_bottomTitle = other.m_bottomTitle;
    m_type = other.m_type;
    m_style = other.m_style;
    m_labels = other.m_labels;
    m_sets = other.m_sets;
}

Status ReportGraph::save(const QString& path, const QString& section) const
{
    QList<IniEntry> entries = {
        {section, u"Title"_s, quoted(m_title)},
        {section, u"BottomTitle"_s, quoted(m_bottomTitle)},
        {section, u"Type"_s, QString::number(m_type)},
        {section, u"GridLines"_s, QString::number(m_style.gridLines)},
        {section, u"LegendShown"_s, QString::number(int(m_style.legendShown))},
        {section, u"PointLabelsShown"_s, QString::number(int(m_style.pointLabelsShown))},
        {section, u"SeriesStyle"_s, QString::number(m_style.seriesStyle)},
        {section, u"Sets"_s, QString::number(setCount())},
        {section, u"Points"_s, QString::number(pointCount())},
    };
    for (int point = 1; point <= pointCount(); ++point)
        entries.append({section, u"Label%1"_s.arg(point), quoted(pointLabel(point))});
    for (int set = 1; set <= setCount(); ++set) {
        entries.append({section, u"Legend%1"_s.arg(set), quoted(legend(set))});
        for (int point = 1; point <= pointCount(); ++point) {
            if (const std::optional<double> v = value(set, point))
                entries.append({section, u"Value%1.%2"_s.arg(set).arg(point), numberText(*v)});
        }
    }
    // A text longer than a value keeps would come back cut.
    static_assert(MaxTextLength + 2 == IniFile::MaxValueLength, "a text is kept between two quotes");
    for (const IniEntry& entry : entries) {
        if (entry.value.size() > IniFile::MaxValueLength)
            return Status::failure(u"Cannot save the graph to %1: %2 is longer than the %3 characters a graph "
                                   u"file keeps: %4"_s.arg(path, entry.key)
                                       .arg(MaxTextLength)
                                       .arg(unquoted(entry.value)));
    }
    return IniFile(path).replaceSection(section, entries);
}

Status ReportGraph::load(const QString& path, const QString& section)
{
    const Expected<QList<IniEntry>> entries = IniFile(path).readSection(section);
    if (!entries)
        return Status::failure(u"Cannot load the graph: %1"_s.arg(entries.error()));
    const SectionKeys keys(*entries, u"%1 [%2]"_s.arg(path, section));

    ReportGraph read;
    read.m_title = keys.text(u"Title"_s);
    read.m_bottomTitle = keys.text(u"BottomTitle"_s);
    const Style defaults;
    const Expected<int> type = keys.whole(u"Type"_s, Bar, SHRT_MIN, SHRT_MAX);
    const Expected<int> gridLines = keys.whole(u"GridLines"_s, defaults.gridLines, NoGridLines, BothGridLines);
    // Switches: 0 off; 1, or -1 as older files write true, on.
    const Expected<int> legendShown = keys.whole(u"LegendShown"_s, defaults.legendShown, -1, 1);
    const Expected<int> pointLabelsShown = keys.whole(u"PointLabelsShown"_s, defaults.pointLabelsShown, -1, 1);
    const Expected<int> seriesStyle = keys.whole(u"SeriesStyle"_s, defaults.seriesStyle, 0, 1);
    // The data keys, read once; the counts default to the highest index of their keys.
    std::vector<std::pair<DataKey, QHash<QString, QString>::const_iterator>> dataKeys;
    dataKeys.reserve(std::size_t(keys.all().size()));
    qint64 highestSet = 0;
    qint64 highestPoint = 0;
    for (auto it = keys.all().cbegin(); it != keys.all().cend(); ++it) {
        const DataKey key = dataKey(it.key());
        if (key.kind == DataKey::None)
            continue;
        highestSet = std::max(highestSet, key.set);
        highestPoint = std::max(highestPoint, key.point);
        dataKeys.emplace_back(key, it);
    }
    const auto fallback = [](qint64 highest) { return int(std::min<qint64>(highest, MaxCount + 1)); };
    const Expected<int> sets = keys.whole(u"Sets"_s, fallback(highestSet), 0, MaxCount);
    const Expected<int> points = keys.whole(u"Points"_s, fallback(highestPoint), 0, MaxCount);
    for (const Expected<int>* each :
         {&type, &gridLines, &legendShown, &pointLabelsShown, &seriesStyle, &sets, &points}) {
        if (!*each)
            return each->status();
    }
    if (qint64(*sets) * qint64(*points) > MaxValues)
        return Status::failure(u"%1 [%2]: %3 sets of %4 points are more than the %5 values a graph may hold "
                               u"(Sets, Points or the highest Value key)"_s.arg(path, section)
                                   .arg(*sets)
                                   .arg(*points)
                                   .arg(MaxValues));
    read.m_type = *type;
    read.m_style = {*gridLines, *legendShown != 0, *pointLabelsShown != 0, *seriesStyle};
    read.m_labels.resize(*points);
    read.m_sets.resize(*sets);
    for (DataSet& data : read.m_sets)
        data.values.resize(*points);
    // A file costs what it holds, whatever counts it declares.
    for (const auto& [key, it] : dataKeys) {
        if (key.set > *sets || key.point > *points)
            continue;
        switch (key.kind) {
        case DataKey::Label:
            if (key.point >= 1)
                read.m_labels[key.point - 1] = unquoted(it.value());
            break;
        case DataKey::Legend:
            if (key.set >= 1)
                read.m_sets[key.set - 1].legend = unquoted(it.value());
            break;
        case DataKey::Value: {
            if (key.set < 1 || key.point < 1)
                break;
            const Expected<double> v = keys.numberOf(it.key(), it.value());
            if (!v)
                return v.status();
            read.m_sets[key.set - 1].values[key.point - 1] = *v;
            break;
        }
        case DataKey::None:
            break;
        }
    }
    copyFrom(read);
    Q_EMIT changed();
    return {};
}

} // namespace qv
