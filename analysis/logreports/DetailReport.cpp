#include "DetailReport.h"

#include "LogLists.h"
#include "LogReportFrame.h"
#include "common/AlertLog.h"
#include "common/LogFiles.h"
#include "common/Numbers.h"
#include "common/TextLines.h"
#include "common/report/ReportGrid.h"

#include <QColor>
#include <QHash>
#include <memory>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

constexpr int GridColumns = 11;
const QColor RiseColour(255, 128, 128);
const QColor FallColour(128, 255, 128);
const QColor CommentColour(0, 0, 160);
const QColor HeadColour(0, 0, 128);
constexpr int CommentEditLength = 90;

// The counter fields whose rises the report counts, in the order it compares them.
constexpr std::array RiseFields{4, 8, 5, 9, 10, 11};

// A field's value as a whole number, halves to the even neighbour.
qint64 whole(QStringView text)
{
    return qv::toInt32(qv::logValue(text)).value_or(0);
}

// hhmm with a minute of 60 carried into the next hour: 860 gives 900, 2360 gives 2400.
int normalised(int hhmm)
{
    return hhmm % 100 == 60 ? (hhmm / 100 + 1) * 100 : hhmm;
}

struct Kind
{
    int headings; // SetDetailHeadings mode
    int length;   // period length in minutes, 0 for the minute report
    const char16_t* text;
    int textNumber;
};

constexpr std::array<Kind, 4> Kinds{{{1, 0, u"Minute by Minute Report", 153},
                                     {2, 15, u"15 Minute Report", 154},
                                     {2, 30, u"30 Minute Report", 155},
                                     {2, 60, u"60 Minute Report", 156}}};

// The entries a build walks, one at a time, from entry 0 to the end marker.
class EntrySource
{
public:
    virtual ~EntrySource() = default;
    // The next entry; false after the last.
    virtual bool next(QString& entry) = 0;
    // Whether the entry last given is the last one.
    virtual bool isLast() const = 0;
    // The percent walked.
    virtual int percent() const = 0;
    // Whether the entries could be read to the last.
    virtual qv::Status status() const { return {}; }
};

// A loaded line store.
class StoreEntries : public EntrySource
{
public:
    explicit StoreEntries(const QStringList& lines) : m_lines(lines) {}
    bool next(QString& entry) override
    {
        if (m_at + 1 >= m_lines.size())
            return false;
        entry = m_lines[++m_at];
        return true;
    }
    bool isLast() const override { return m_at == m_lines.size() - 1; }
    int percent() const override { return percentOf(m_at, m_lines.size() - 1); }

private:
    const QStringList& m_lines;
    qsizetype m_at = -1;
};

// A log read as it is walked.
class ReaderEntries : public EntrySource
{
public:
    explicit ReaderEntries(AlertLogLineReader& reader) : m_reader(reader) {}
    bool next(QString& entry) override { return m_reader.next(entry); }
    bool isLast() const override { return m_reader.atEndMarker(); }
    int percent() const override { return m_reader.percentRead(); }
    qv::Status status() const override { return m_reader.status(); }

private:
    AlertLogLineReader& m_reader;
};

// The comment rows of a build: the event and note lines shown, kept in one buffer, each shown
// after a blank. A damaged log's run of line ends after a minute in the window is a row for each
// line end: millions of rows, each kept in a few bytes.
class CommentLines final : public qv::GridLineSource
{
public:
    void add(const QString& entry) { m_entries.append(entry); }
    int count() const { return m_entries.size(); }
    QString line(int index) const override
    {
        const QStringView entry = m_entries.at(index);
        QString shown;
        shown.reserve(entry.size() + 1);
        return shown.append(u' ').append(entry);
    }

private:
    qv::TextLines m_entries;
};

// One build: the grid, what the request asks, and the running counts.
class DetailBuilder
{
public:
    DetailBuilder(const LogReportRequest& request, qv::ReportGrid& grid)
        : r(request), m_grid(grid), m_kind(Kinds[std::clamp(request.period, 0, 3)])
    {
    }

    // The report into the grid; the preview's failure, if any, as the frame's tail returns it.
    qv::Status build(EntrySource& lines, const BusyReport& busy);

private:
    QString text(int number, const QString& english) const { return r.language.text(number, english); }
    QString dashed(const QString& value) const
    {
        return r.dashes && qv::logValue(value) == 0 ? u"-"_s : value;
    }
    QString dashed(qint64 value) const { return dashed(QString::number(value)); }

    QString title() const;
    void headings(int firstRow);
    void countMinute(const qv::AlertFields& f);
    void warning(const QString& line);
    void minuteEntry(const QString& entry);
    void minuteReportEntry(const QString& entry, bool data);
    void flushComments();
    void periodReportEntry(const QString& entry, bool data, bool last);
    void closePeriod();
    void totals();
    QString minuteCaption(const QString& timeField) const;
    QString periodCaption(int hhmm) const;

    const LogReportRequest& r;
    qv::ReportGrid& m_grid;
    const Kind m_kind;
    mutable QHash<QString, QString> m_captions; // minute captions by the log's time field

    std::array<int, 13> m_fieldColumns{}; // FieldColumns: grid column of field f's item, 0 when not shown
    std::array<qint64, 6> m_keyAlerts{};  // KeyAlertCounts by level
    std::array<qint64, 6> m_mouseAlerts{};
    std::array<qint64, 12> m_periodTotals{};
    std::array<qint64, 12> m_rises{}; // by field
    std::array<qint64, 12> m_previous{};
    qint64 m_keystrokes = 0;
    qint64 m_mouseSeconds = 0;
    qint64 m_prevKeyLevel = 0;
    qint64 m_prevMouseLevel = 0;
    qint64 m_prevKeyColour = 0;
    qint64 m_prevMouseColour = 0;
    bool m_inWindow = false;
    int m_from = 0;
    int m_to = 0;
    int m_periodStart = 0;
    int m_periodEnd = 0;
    int m_row = 0;
    // The comment rows written since the last minute row: the rows before m_row, from the
    // comment line m_commentsFirst on; they go into the grid as one run before the next row.
    std::shared_ptr<CommentLines> m_comments = std::make_shared<CommentLines>();
    int m_commentsFirst = 0;
    int m_pendingComments = 0;
};

QString DetailBuilder::title() const
{
    const QString date = LogEntryDateText(r.entry);
    if (r.language.active())
        return text(63, QString()) + u' ' + date + u" - "_s + text(m_kind.textNumber, QString());
    return u"Log File Detail for "_s + date + u" - "_s + QString::fromUtf16(m_kind.text);
}

void DetailBuilder::headings(int firstRow)
{
    ReportHeadings h;
    SetDetailHeadings(m_kind.headings, r.language, h);
    for (int row = 0; row < 4; ++row) {
        m_grid.setText(1, firstRow + row, h[0][row]);
        int col = 1;
        for (int k = 1; k <= MinuteDataItemCount; ++k) {
            if (!r.items[k - 1])
                continue;
            ++col;
            m_grid.setText(col, firstRow + row, h[k][row]);
            m_fieldColumns[k + 1] = col;
        }
    }
}

void DetailBuilder::countMinute(const qv::AlertFields& f)
{
    m_inWindow = true;
    std::array<qint64, 12> v{};
    for (int k = 2; k < 12; ++k)
        v[k] = whole(f[k]);
    m_keystrokes += v[2];
    m_mouseSeconds += v[6];
    if (v[3] > m_prevKeyLevel && v[3] >= 1 && v[3] <= 5)
        ++m_keyAlerts[v[3]];
    if (v[7] > m_prevMouseLevel && v[7] >= 1 && v[7] <= 5)
        ++m_mouseAlerts[v[7]];
    for (int field : RiseFields) {
        if (v[field] > m_previous[field]) {
            ++m_rises[field];
            ++m_periodTotals[field];
        }
        m_previous[field] = v[field];
    }
    m_prevKeyLevel = v[3];
    m_prevMouseLevel = v[7];
    m_periodTotals[2] += v[2];
    m_periodTotals[6] += v[6];
    m_periodTotals[3] = std::max(m_periodTotals[3], v[3]);
    m_periodTotals[7] = std::max(m_periodTotals[7], v[7]);
}

void DetailBuilder::warning(const QString& line)
{
    if (line.size() < 21)
        return;
    const bool mouse = line.startsWith(u"Mouse Warning"_s);
    if (!mouse && !line.startsWith(u"Keyboard Warning"_s))
        return;
    qint64& level = mouse ? m_prevMouseLevel : m_prevKeyLevel;
    qint64& colour = mouse ? m_prevMouseColour : m_prevKeyColour;
    // A level-5 warning while the level stands at 5: the next level-5 minute is a new alert.
    if (qv::logWarningLevel(line) == 5 && level == 5) {
        level = 4;
        colour = 4;
    }
}

QString DetailBuilder::minuteCaption(const QString& timeField) const
{
    // A day has 1,440 minutes, each captioned alike however often a log repeats it; the captions
    // are kept for the times a log holds, up to a few days' worth of distinct ones.
    constexpr qsizetype MostKept = 4096;
    if (const auto kept = m_captions.constFind(timeField); kept != m_captions.constEnd())
        return *kept;
    QString caption = withoutLeadingZero(r.dates.formatTime(timeField.left(2) + u':' + timeField.mid(2, 2)));
    if (m_captions.size() < MostKept)
        m_captions.insert(timeField, caption);
    return caption;
}

QString DetailBuilder::periodCaption(int hhmm) const
{
    if (hhmm == 2400)
        return u"12:00 am"_s;
    const QString digits = u"%1"_s.arg(hhmm, 4, 10, QChar(u'0'));
    return withoutLeadingZero(r.dates.formatTime(digits.left(2) + u':' + digits.mid(2)));
}

void DetailBuilder::minuteEntry(const QString& entry)
{
    const int t = int(qv::logValue(QStringView(entry).mid(4, 4)));
    if (t < m_from || t > m_to) {
        m_inWindow = false;
        return;
    }
    flushComments();
    const qv::AlertFields f = qv::alertDataFields(entry);
    countMinute(f);
    m_grid.setText(1, m_row, minuteCaption(f[1]));
    int col = 1;
    for (int field = 2; field < 12; ++field) {
        if (r.items[field - 2])
            m_grid.setText(++col, m_row, dashed(f[field]));
    }
    const qint64 key = whole(f[3]);
    const qint64 mouse = whole(f[7]);
    const qv::GridBlock row{1, m_row, GridColumns, m_row};
    if (key > m_prevKeyColour || mouse > m_prevMouseColour) {
        m_grid.setBold(row, true);
        m_grid.setBackground(row, RiseColour);
    }
    if (key < m_prevKeyColour || mouse < m_prevMouseColour) {
        m_grid.setBold(row, true);
        m_grid.setBackground(row, FallColour);
    }
    m_prevKeyColour = key;
    m_prevMouseColour = mouse;
    ++m_row;
}

void DetailBuilder::minuteReportEntry(const QString& entry, bool data)
{
    if (data) {
        minuteEntry(entry);
        return;
    }
    warning(entry);
    // Event and note lines show after a counted minute, until the next data line.
    if (!r.comments || !m_inWindow)
        return;
    if (m_pendingComments == 0)
        m_commentsFirst = m_comments->count();
    m_comments->add(entry);
    ++m_pendingComments;
    ++m_row;
}

void DetailBuilder::flushComments()
{
    if (m_pendingComments == 0)
        return;
    // The comment rows follow the minute row before them, the last row written, whatever the
    // grid held below it before.
    const int first = m_row - m_pendingComments;
    if (m_grid.usedRows() >= first)
        m_grid.setMaxRows(first - 1);
    m_grid.appendLines(1, m_comments, m_commentsFirst, m_pendingComments);
    const qv::GridBlock rows{1, first, GridColumns, m_row - 1};
    m_grid.setBold(rows, true);
    m_grid.setForeground(rows, CommentColour);
    m_grid.setEditLength({1, first, 1, m_row - 1}, CommentEditLength);
    m_pendingComments = 0;
}

void DetailBuilder::periodReportEntry(const QString& entry, bool data, bool last)
{
    if (m_inWindow && !data)
        warning(entry);
    if (!data && !last)
        return;
    const int t = int(qv::logValue(QStringView(entry).mid(4, 4)));
    // Periods the minute lies beyond are closed first; the end marker closes the current one.
    while ((t > m_periodEnd && t <= m_to) || last) {
        closePeriod();
        m_periodStart = normalised(m_periodStart + m_kind.length);
        m_periodEnd = normalised(m_periodEnd + m_kind.length);
        if (last)
            return;
    }
    if (t >= m_periodStart && t <= m_periodEnd) {
        const qv::AlertFields f = qv::alertDataFields(entry);
        countMinute(f);
    } else {
        m_inWindow = false;
    }
}

void DetailBuilder::closePeriod()
{
    qint64 sum = 0;
    for (int field = 2; field < 12; ++field)
        sum += m_periodTotals[field];
    if (sum != 0 || r.includeIdle) {
        m_grid.setText(1, m_row, periodCaption(m_periodEnd));
        int col = 1;
        for (int field = 2; field < 12; ++field) {
            if (r.items[field - 2])
                m_grid.setText(++col, m_row, dashed(m_periodTotals[field]));
        }
        ++m_row;
    }
    m_periodTotals.fill(0);
}

void DetailBuilder::totals()
{
    flushComments();
    ++m_row;
    const int totalsRow = m_row;
    m_grid.setText(1, m_row, text(134, u"Totals"_s));
    const std::pair<int, qint64> itemTotals[] = {{2, m_keystrokes}, {6, m_mouseSeconds}, {4, m_rises[4]},
                                                 {8, m_rises[8]},   {5, m_rises[5]},     {9, m_rises[9]},
                                                 {10, m_rises[10]}, {11, m_rises[11]}};
    for (const auto& [field, total] : itemTotals) {
        if (m_fieldColumns[field] > 0)
            m_grid.setText(m_fieldColumns[field], m_row, dashed(total));
    }
    if (m_fieldColumns[3] > 0 || m_fieldColumns[7] > 0) {
        m_row += 2;
        for (int n = 1; n <= 5; ++n, ++m_row) {
            const QString caption = r.language.active()
                                        ? QString(u"Total "_s + text(161, QString()) + u' ' +
                                                  text(172 + n, QString()) + u' ' + text(178, QString()))
                                        : QString(u"Total Level "_s + QString::number(n) + u" Alerts"_s);
            m_grid.setText(1, m_row, caption);
            if (m_fieldColumns[3] > 0)
                m_grid.setText(m_fieldColumns[3], m_row, dashed(m_keyAlerts[n]));
            if (m_fieldColumns[7] > 0)
                m_grid.setText(m_fieldColumns[7], m_row, dashed(m_mouseAlerts[n]));
        }
    }
    m_grid.setForeground({1, totalsRow, GridColumns, m_row}, HeadColour);
}

qv::Status DetailBuilder::build(EntrySource& lines, const BusyReport& busy)
{
    qv::ReportFrame frame(m_grid, logReportFrame(r, GridColumns, title()));
    frame.head();
    const int firstHeading = frame.firstHeadingRow();
    headings(firstHeading);
    // The empty row after the headings is the last frozen one and closes the head block.
    const int lastFrozen = firstHeading + 4;
    frame.request().frozenRows = lastFrozen;
    frame.request().lastHeadRow = lastFrozen;
    frame.request().frozenCols = 1;
    m_row = lastFrozen + 1;

    m_from = r.fromHour * 100;
    m_to = r.toHour * 100;
    m_periodStart = m_from;
    m_periodEnd = normalised(m_from + m_kind.length);

    QString entry;
    int shown = -1;
    for (qint64 i = 0; lines.next(entry); ++i) {
        // The bar moves every fifth entry, when its percent has changed.
        if (i % 5 == 0 && lines.percent() != shown) {
            shown = lines.percent();
            busy.at(shown);
        }
        const bool data = qv::isLogDataLine(entry);
        if (data && isIdleShortForm(entry))
            entry = expandIdleMinute(entry);
        if (m_kind.length == 0)
            minuteReportEntry(entry, data);
        else
            periodReportEntry(entry, data, lines.isLast());
    }
    if (const qv::Status read = lines.status(); !read)
        return read;
    totals();
    // A preview that cannot be written leaves the report on screen as it is.
    return frame.tail(m_row);
}

} // namespace

void SetDetailHeadings(int mode, const qv::Language& language, ReportHeadings& headings)
{
    if (mode != 1 && mode != 2)
        return;
    static const QHash<QString, int> numbers = {
        {u"Time"_s, 159},     {u"Keystrokes"_s, 160}, {u"Level"_s, 161}, {u"Minutes"_s, 162},
        {u"Seconds"_s, 163},  {u"Ending"_s, 164},     {u"Key"_s, 165},   {u"Overall"_s, 166},
        {u"Alert"_s, 167},    {u"Inactivity"_s, 168}, {u"Work"_s, 169},  {u"Rest"_s, 170},
        {u"Activity"_s, 171}, {u"Highest"_s, 172},    {u"Period"_s, 66},
    };
    // A word in the language (a leading blank kept); "Mouse" and "Total" stay English.
    const auto word = [&language](const QString& english) {
        const bool blank = english.startsWith(u' ');
        const QString bare = english.trimmed();
        const auto n = numbers.find(bare);
        if (bare.isEmpty() || n == numbers.end() || !language.active())
            return english;
        return QString((blank ? u" "_s : QString()) + language.text(n.value(), bare));
    };
    static const QList<std::array<QString, 3>> items = {
        {QString(), QString(), u"Keystrokes"_s},   {u"Key"_s, u"Alert"_s, u"Level"_s},
        {u"Key"_s, u"Work"_s, u"Minutes"_s},       {u"Key"_s, u"Rest"_s, u"Minutes"_s},
        {u"Mouse"_s, u"Activity"_s, u"Seconds"_s}, {u"Mouse"_s, u"Alert"_s, u"Level"_s},
        {u"Mouse"_s, u"Work"_s, u"Minutes"_s},     {u"Mouse"_s, u"Rest"_s, u"Minutes"_s},
        {u"Overall"_s, u"Work"_s, u"Minutes"_s},   {u"Overall"_s, u"Inactivity"_s, u"Minutes"_s},
    };
    const bool period = mode == 2;
    headings[0] = period ? std::array<QString, 4>{QString(), QString(), u" Period"_s, u" Ending"_s}
                         : std::array<QString, 4>{QString(), QString(), QString(), u" Time"_s};
    for (int k = 0; k < MinuteDataItemCount; ++k) {
        std::array<QString, 4> column{QString(), items[k][0], items[k][1], items[k][2]};
        if (period) {
            if (k == 0)
                column = {QString(), QString(), u"Total"_s, u"Keystrokes"_s};
            else
                column[0] = k == 1 || k == 5 ? u"Highest"_s : u"Total"_s;
        }
        headings[k + 1] = column;
    }
    for (auto& column : headings)
        for (QString& cell : column)
            cell = word(cell);
}

qv::Status BuildDetailReportQVL(const LogReportRequest& request, const QStringList& lines,
                                qv::ReportGrid& grid, const BusyReport& busy, QStringList* notices)
{
    if (lines.isEmpty())
        return qv::Status::failure(u"The log's lines have not been loaded."_s);
    StoreEntries entries(lines);
    if (const qv::Status preview = DetailBuilder(request, grid).build(entries, busy); !preview && notices)
        notices->append(preview.error());
    return {};
}

qv::Status BuildDetailReportQVL(const LogReportRequest& request, AlertLogLineReader& lines,
                                qv::ReportGrid& grid, const BusyReport& busy, QStringList* notices)
{
    ReaderEntries entries(lines);
    const qv::Status preview = DetailBuilder(request, grid).build(entries, busy);
    // A log that could not be read to its end leaves no report.
    if (!lines.status())
        return lines.status();
    if (!preview && notices)
        notices->append(preview.error());
    return {};
}

} // namespace pellaxis
