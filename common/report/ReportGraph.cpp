#include "ReportGraph.h"

#include "common/IniFile.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <charconv>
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

// The settings of one section (the keys that are no data keys), looked up without regard to
// case; the first of a repeated key counts.
class SectionKeys
{
public:
    explicit SectionKeys(QString where) : m_where(std::move(where)) {}

    void add(QStringView key, QStringView value)
    {
        const QString lower = key.toString().toLower();
        if (m_values.contains(lower))
            return;
        m_values.insert(lower, value.toString());
        m_names.insert(lower, key.toString());
    }
    const QString& where() const { return m_where; }
    bool has(const QString& key) const { return m_values.contains(key.toLower()); }
    QString text(const QString& key) const { return unquoted(m_values.value(key.toLower())); }

    // The key's whole number within low..high, the fallback when the key is missing, or a
    // failure naming the key (a text, NaN, an infinity, a fraction or a number out of range).
    Expected<int> whole(const QString& key, int fallback, int low, int high) const
    {
        if (!has(key))
            return fallback;
        const QString raw = m_values.value(key.toLower());
        bool ok = false;
        const double read = raw.toDouble(&ok);
        if (!ok || !std::isfinite(read) || read != std::floor(read))
            return Expected<int>::failure(notANumber(m_where, name(key), raw));
        if (read < low || read > high)
            return Expected<int>::failure(
                u"%1: %2 lies outside %3 to %4: %5"_s.arg(m_where, name(key)).arg(low).arg(high).arg(raw));
        return int(read);
    }

    static QString notANumber(const QString& where, const QString& key, const QString& raw)
    {
        return u"%1: %2 is not a number: %3"_s.arg(where, key, raw);
    }

private:
    // The key as the file spells it.
    QString name(const QString& key) const { return m_names.value(key.toLower(), key); }

    QString m_where;
    QHash<QString, QString> m_values; // by the key in lower case
    QHash<QString, QString> m_names;
};

// What a data key names: Label<point>, Legend<set> or Value<set>.<point>, in any letter case.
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

// Whether key begins with word (lower-case ASCII letters) in any letter case, as
// key.startsWith(word, Qt::CaseInsensitive) tells. A graph file may hold a million keys: those
// that begin in ASCII are compared here, a letter at a time, the rest left to startsWith.
bool beginsWith(QStringView key, QLatin1StringView word)
{
    if (key.size() < word.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = key[i].unicode();
        if (c >= 0x80)
            return key.startsWith(word, Qt::CaseInsensitive);
        if ((c | 0x20) != word[i].unicode())
            return false;
    }
    return true;
}

DataKey dataKey(QStringView key)
{
    DataKey k;
    qsizetype pos = 0;
    if (beginsWith(key, "label"_L1)) {
        pos = 5;
        if (readIndex(key, pos, k.point) && pos == key.size())
            k.kind = DataKey::Label;
    } else if (beginsWith(key, "legend"_L1)) {
        pos = 6;
        if (readIndex(key, pos, k.set) && pos == key.size())
            k.kind = DataKey::Legend;
    } else if (beginsWith(key, "value"_L1)) {
        pos = 5;
        if (readIndex(key, pos, k.set) && pos < key.size() && key[pos] == u'.' &&
            readIndex(key, ++pos, k.point) && pos == key.size())
            k.kind = DataKey::Value;
    }
    return k;
}

// A value's number as QStringView::toDouble reads it; false for a text that is no number. A graph
// file may hold a million values, written as plain decimals ("1.5", "-20"), and toDouble's cost
// per value is many times that of the rest of the line: such a text is read here directly
// (std::from_chars rounds as toDouble does, correctly), any other (a '+', an exponent, blanks,
// "inf", more digits than a double holds) is left to toDouble.
bool readNumber(QStringView text, double& value)
{
    constexpr qsizetype Longest = 40;
    char ascii[Longest];
    qsizetype at = 0;
    const auto digits = [&] {
        const qsizetype start = at;
        for (; at < text.size() && at < Longest && text[at] >= u'0' && text[at] <= u'9'; ++at)
            ascii[at] = char(text[at].unicode());
        return at > start;
    };
    if (!text.isEmpty() && text[0] == u'-')
        ascii[at++] = '-';
    bool plain = digits();
    if (plain && at < text.size() && at < Longest && text[at] == u'.') {
        ascii[at++] = '.';
        plain = digits();
    }
    if (plain && at == text.size()) {
        const auto [end, error] = std::from_chars(ascii, ascii + at, value);
        if (error == std::errc() && end == ascii + at)
            return true;
    }
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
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
    // Only what grows is touched: a value set within the counts costs nothing here, however many
    // sets the graph holds.
    const qsizetype hadSets = m_sets.size();
    if (set > hadSets)
        m_sets.resize(set);
    const bool morePoints = point > m_labels.size();
    if (morePoints)
        m_labels.resize(point);
    for (qsizetype i = morePoints ? 0 : hadSets; i < m_sets.size(); ++i)
        m_sets[i].values.resize(m_labels.size());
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
    return save(IniFile(path, GraphFileBound), section);
}

Status ReportGraph::save(const IniFile& file, const QString& section, EarlierFile earlier) const
{
    const QString& path = file.path();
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
            return Status::failure(
                u"Cannot save the graph to %1: %2 is longer than the %3 characters a graph "
                u"file keeps: %4"_s.arg(path, entry.key)
                    .arg(MaxTextLength)
                    .arg(unquoted(entry.value)));
    }
    return earlier == EarlierFile::WrittenAnew ? file.replaceWithSection(section, entries)
                                               : file.replaceSection(section, entries);
}

Status ReportGraph::load(const QString& path, const QString& section)
{
    // One pass over the section: the settings into their table, the data keys parsed at once.
    // A file costs what it holds, whatever counts it declares.
    struct Text
    {
        qint64 index;
        QString text;
    };
    // A value key of a file that holds millions: kept small, and in blocks that are never copied
    // as more come, each large enough that a million values cost few allocations.
    struct Value
    {
        qint64 set;
        qint64 point;
        double value;
        qsizetype failure; // a value that is no number: its index in failures, else -1
    };
    SectionKeys keys(u"%1 [%2]"_s.arg(path, section));
    QList<Text> labels;
    QList<Text> legends;
    constexpr std::size_t ValuesPerBlock = 4096;
    std::vector<std::vector<Value>> values;
    QStringList failures;
    qint64 highestSet = 0;
    qint64 highestPoint = 0;
    const Status visited = IniFile(path, GraphFileBound).visitSection(section, [&](QStringView key, QStringView value) {
        const DataKey data = dataKey(key);
        highestSet = std::max(highestSet, data.set);
        highestPoint = std::max(highestPoint, data.point);
        switch (data.kind) {
        case DataKey::None:
            keys.add(key, value);
            break;
        case DataKey::Label:
            labels.append({data.point, unquoted(value.toString())});
            break;
        case DataKey::Legend:
            legends.append({data.set, unquoted(value.toString())});
            break;
        case DataKey::Value: {
            double v = 0;
            const bool ok = readNumber(value, v);
            qsizetype failure = -1;
            if (!ok || !std::isfinite(v)) {
                failure = failures.size();
                failures.append(SectionKeys::notANumber(keys.where(), key.toString(), value.toString()));
            }
            if (values.empty() || values.back().size() == ValuesPerBlock)
                values.emplace_back().reserve(ValuesPerBlock);
            values.back().push_back({data.set, data.point, v, failure});
            break;
        }
        }
    });
    if (!visited)
        return Status::failure(u"Cannot load the graph: %1"_s.arg(visited.error()));

    ReportGraph read;
    read.m_title = keys.text(u"Title"_s);
    read.m_bottomTitle = keys.text(u"BottomTitle"_s);
    const Style defaults;
    const Expected<int> type = keys.whole(u"Type"_s, Bar, SHRT_MIN, SHRT_MAX);
    const Expected<int> gridLines =
        keys.whole(u"GridLines"_s, defaults.gridLines, NoGridLines, BothGridLines);
    // Switches: 0 off; 1, or -1 as older files write true, on.
    const Expected<int> legendShown = keys.whole(u"LegendShown"_s, defaults.legendShown, -1, 1);
    const Expected<int> pointLabelsShown =
        keys.whole(u"PointLabelsShown"_s, defaults.pointLabelsShown, -1, 1);
    const Expected<int> seriesStyle = keys.whole(u"SeriesStyle"_s, defaults.seriesStyle, 0, 1);
    // The counts default to the highest index of their keys.
    const auto fallback = [](qint64 highest) { return int(std::min<qint64>(highest, MaxCount + 1)); };
    const Expected<int> sets = keys.whole(u"Sets"_s, fallback(highestSet), 0, MaxCount);
    const Expected<int> points = keys.whole(u"Points"_s, fallback(highestPoint), 0, MaxCount);
    for (const Expected<int>* each :
         {&type, &gridLines, &legendShown, &pointLabelsShown, &seriesStyle, &sets, &points}) {
        if (!*each)
            return each->status();
    }
    // Counts taken from the highest index are bounded like counts the file states.
    if (*sets > MaxCount || *points > MaxCount)
        return Status::failure(
            u"%1 [%2]: a Legend, Label or Value key's index lies past the %3 sets or points a "
            u"graph may hold"_s.arg(path, section)
                .arg(MaxCount));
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
    for (DataSet& set : read.m_sets)
        set.values.resize(*points);
    // The first of a repeated key counts, as for every key of the file.
    std::vector<bool> labelled(std::size_t(*points), false);
    for (const Text& label : std::as_const(labels)) {
        if (label.index >= 1 && label.index <= *points && !labelled[std::size_t(label.index - 1)]) {
            labelled[std::size_t(label.index - 1)] = true;
            read.m_labels[label.index - 1] = label.text;
        }
    }
    std::vector<bool> named(std::size_t(*sets), false);
    for (const Text& legend : std::as_const(legends)) {
        if (legend.index >= 1 && legend.index <= *sets && !named[std::size_t(legend.index - 1)]) {
            named[std::size_t(legend.index - 1)] = true;
            read.m_sets[legend.index - 1].legend = legend.text;
        }
    }
    for (const std::vector<Value>& block : values) {
        for (const Value& v : block) {
            if (v.set < 1 || v.set > *sets || v.point < 1 || v.point > *points)
                continue;
            std::optional<double>& slot = read.m_sets[v.set - 1].values[v.point - 1];
            if (slot)
                continue;
            if (v.failure >= 0)
                return Status::failure(failures[v.failure]);
            slot = v.value;
        }
    }
    m_title = std::move(read.m_title);
    m_bottomTitle = std::move(read.m_bottomTitle);
    m_type = read.m_type;
    m_style = read.m_style;
    m_labels = std::move(read.m_labels);
    m_sets = std::move(read.m_sets);
    Q_EMIT changed();
    return {};
}

} // namespace qv
