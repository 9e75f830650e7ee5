/*
 * Builds two per-group reports into a ReportGrid through one shared frame: alert-log storage per
 * day of a date window, and each member's last connection and workstation details read from the
 * user database. Each report fills a SystemLayout and hands it to buildSystemFrame. That layout
 * holds the column count, the title, a headings callback, a per-member step that returns a row or
 * nothing, an optional row order and the column widths. buildSystemFrame writes the head, then for
 * each chosen group collects the rows its step keeps, stable-sorts them and writes them from
 * column 2. The step and headings lambdas capture the builder's locals by reference (request, the
 * users hash, the passed-over list), so a layout is only used within the builder call that made
 * it. Whether a member's row shows at all is decided by shownBy from the request's ActiveFilter.
 */
#include "SystemUsageReports.h"

#include "common/Dates.h"
#include "common/LogFiles.h"
#include "common/Numbers.h"
#include "common/UserDatabase.h"
#include "common/files/UserFolders.h"
#include "common/report/ReportGrid.h"
#include "shell/PassedOver.h"

#include <QDir>
#include <QHash>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// One member's row: the texts of columns 2 onwards, and the moment that orders it by date.
struct MemberRow
{
    // cells[0] lands in grid column 2, so grid column c holds cells[c - 2].
    QStringList cells;
    // Only the deployment report sets this; the storage report leaves it invalid and never sorts
    // on it.
    QDateTime moment;
};

using MemberStep = std::function<std::optional<MemberRow>(const qv::GroupMember&)>;
using RowLess = std::function<bool(const MemberRow&, const MemberRow&)>;

// The layout one of the two reports gives the shared frame.
struct SystemLayout
{
    int columns = 0;
    QString defaultTitle;
    // Called with the two heading rows: upper for the storage report's dates, lower for every
    // column title.
    std::function<void(qv::ReportGrid&, int upper, int lower)> headings;
    // Returns nullopt to leave a member out; the frame still counts that member toward progress.
    MemberStep step;
    RowLess less; // empty: the group file's order
    QList<double> widths;
};

// Texts in the grid's order: letter case ignored, empty texts last.
bool textLess(const QString& a, const QString& b)
{
    // Both empty compares false, a non-empty text is less than an empty one, and an empty one is
    // never less, so the order stays strict and blanks sort last.
    if (a.isEmpty() || b.isEmpty())
        return !a.isEmpty() && b.isEmpty();
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// Takes a grid column, not a cells index: byColumn(3) compares cells[1], the "Last, First" name.
RowLess byColumn(int column)
{
    return [column](const MemberRow& a, const MemberRow& b) {
        return textLess(a.cells.value(column - 2), b.cells.value(column - 2));
    };
}

QString memberName(const qv::GroupMember& member)
{
    // The comma and space are kept when the first name is empty, so a member with no first name
    // shows as "Cole, ".
    return member.lastName + u", "_s + member.firstName;
}

// Active breaks out of the switch and falls to the final return, so it shows only active members;
// an unlisted enum value also ends there.
bool shownBy(ActiveFilter filter, bool active)
{
    switch (filter) {
    case ActiveFilter::Both:
        return true;
    case ActiveFilter::Inactive:
        return !active;
    case ActiveFilter::Active:
        break;
    }
    return active;
}

// Writes the head, then the groups, then formats and saves previews, in that order. A failure to
// read the chosen groups returns before any member row, before formatting and before any preview.
// A failure to save the preview does not fail the build.
qv::Status buildSystemFrame(const SystemUsageRequest& request, qv::ReportGrid& grid, const CustomProgress& progress,
                            const SystemLayout& layout, CustomRun* run)
{
    CustomFrame frame(grid, request.options, progress);
    qv::ReportGrid::Batch batch(grid);
    // Columns are fixed before any text is written so the heading and member cells fit inside the
    // grid.
    grid.setMaxCols(layout.columns);

    // With the title on row 1, as the generator test expects, the head line falls on row 2, the
    // headings on rows 4 and 5, and rows up to 5 are frozen. The first group line then lands on
    // row 7 and its first member on row 8.
    int row = frame.headLogo(true);
    frame.writeTitle(row, layout.defaultTitle);
    ++row;
    frame.writeHeadLine(row);
    row += 2;
    layout.headings(grid, row, row + 1);
    ++row;
    const int headRow = row;
    grid.setFrozenRows(headRow);
    // Freezes columns 1 to 3: the margin column, Folder and Name stay in view while day columns
    // scroll.
    grid.setFrozenCols(3);

    const auto chosen = readChosenGroups(request.options.netDir, request.options.groups);
    if (!chosen)
        return chosen.status();
    const QList<ChosenGroup>& groups = chosen.value();
    // The member count across all groups feeds memberDone, so a member in two groups counts twice.
    const int total = memberTotal(groups);
    // Progress starts at 0 only after the groups were read.
    if (progress)
        progress(0);
    ++row;

    for (const ChosenGroup& group : groups) {
        ++row;
        frame.writeGroupLine(row, group.name);
        ++row;
        QList<MemberRow> rows;
        // A group whose member list is absent is treated as empty: its group line and trailing
        // blank row are still written.
        for (const qv::GroupMember& member : group.members.value_or(QList<qv::GroupMember>())) {
            if (std::optional<MemberRow> shown = layout.step(member))
                rows.append(std::move(*shown));
            // Called for every member, kept or not, so progress reaches its end even when the
            // filter hides most rows.
            frame.memberDone(total);
        }
        // stable_sort keeps the group file's order among rows with equal keys; with no order set,
        // rows stay in file order.
        if (layout.less)
            std::stable_sort(rows.begin(), rows.end(), layout.less);
        for (const MemberRow& shown : rows) {
            for (int i = 0; i < shown.cells.size(); ++i)
                grid.setText(i + 2, row, shown.cells[i]);
            ++row;
        }
        // One blank row separates each group from the next group line.
        ++row;
    }

    // The grid is cut two rows past the last written row.
    const int rowCount = row + 2;
    grid.setMaxRows(rowCount);
    frame.formatHead(headRow, layout.columns);
    grid.setAlignment({4, 2, layout.columns, rowCount}, qv::HAlign::Center);
    // widths[i] sets grid column i + 1, so {3, 15, 15} sizes the margin, Folder and Name columns.
    for (int col = 0; col < layout.widths.size(); ++col)
        grid.setColWidth(col + 1, layout.widths[col]);
    // The batch is closed before previews are saved, so the saved preview sees every change.
    batch.close();

    // A preview that cannot be saved is only recorded in run->preview. Without a run it is
    // dropped, and the build still reports success.
    const qv::Status preview = frame.savePreviews(nullptr);
    if (run)
        run->preview = preview;
    frame.endLogos();
    return {};
}

// Formats a fixed date in the display locale's short form and returns its first non-digit
// character; "/" when every character is a digit.
QString dateSeparator()
{
    const QString shown = qv::formatShortDate(QDate(2033, 11, 22));
    for (const QChar c : shown) {
        if (!c.isDigit())
            return QString(c);
    }
    return u"/"_s;
}

int daySerial(const QDate& day)
{
    // Narrows the date serial to int so it compares directly with the request's int serials.
    return int(qv::dateSerial(day));
}

} // namespace

// Splits tenths into whole kilobytes and one decimal. 15 gives "1.5", 5 gives ".5" (no leading
// zero when whole is 0), -12 gives "-1.2", and 1000 gives "100.0".
QString storageText(qint64 tenths)
{
    if (tenths == 0)
        return u"-"_s;
    const qint64 whole = std::llabs(tenths) / 10;
    const QString sign = tenths < 0 ? u"-"_s : QString();
    return sign + (whole > 0 ? QString::number(whole) : QString()) + u'.' +
           QString::number(std::llabs(tenths) % 10);
}

QString weekdayHeading(const QDate& day)
{
    // QDate's dayOfWeek runs 1 for Monday to 7 for Sunday, the numbering QLocale::dayName takes.
    const QString name = qv::displayLocale().dayName(day.dayOfWeek(), QLocale::LongFormat);
    static const QStringList english{u"Monday"_s, u"Tuesday"_s,  u"Wednesday"_s, u"Thursday"_s,
                                     u"Friday"_s, u"Saturday"_s, u"Sunday"_s};
    // Only an exact English name is cut to three letters; any other locale's name is shown whole.
    return english.contains(name) ? name.left(3) : name;
}

QString dayHeading(const QDate& day)
{
    // Month and day are both zero-padded to two digits: 2 March with a "/" separator gives
    // "03/02". The year is never shown.
    return u"%1%2%3"_s.arg(day.month(), 2, 10, QChar(u'0'))
        .arg(dateSeparator())
        .arg(day.day(), 2, 10, QChar(u'0'));
}

qv::Status BuildCustomSystem(const SystemUsageRequest& request, qv::ReportGrid& grid,
                             const CustomProgress& progress, CustomRun* run)
{
    const int first = request.firstDay;
    const int last = request.lastDay;
    // A window whose last day falls before its first gives no day columns at all, rather than a
    // negative count.
    const int days = last >= first ? last - first + 1 : 0;
    const QDate firstDate = qv::fromDateSerial(first).date();

    SystemLayout layout;
    // Columns 2 and 3 hold Folder and Name, and day columns start at 4, so a seven-day window
    // needs 6 + 4 = 10. Narrower or empty windows still get 8.
    layout.columns = std::max(last - first + 4, 8);
    layout.defaultTitle = u"System Network Usage Report"_s;
    // Captures days and firstDate by reference; it runs inside buildSystemFrame while they are
    // alive.
    layout.headings = [&](qv::ReportGrid& g, int upper, int lower) {
        for (int i = 0; i < days; ++i) {
            const QDate day = firstDate.addDays(i);
            g.setText(4 + i, upper, dayHeading(day));
            g.setText(4 + i, lower, weekdayHeading(day));
        }
        g.setText(2, lower, u"Folder"_s);
        g.setText(3, lower, u"Name"_s);
    };
    const qv::UserFolders folders(request.options.netDir);
    // What no member's row shows: folders read for no user and logs passed over, each with why.
    QStringList passedOver;
    layout.step = [&](const qv::GroupMember& member) -> std::optional<MemberRow> {
        // One counter per day of the window, indexed by day serial minus first.
        QList<qint64> tenths(days, 0);
        qint64 total = 0;
        {
            // Each member's folder opened as it is read, listed through its handle; a log's size is
            // what the listing found of the file itself.
            const qv::UserFolderToRead folder = folders.toRead(member.subDir);
            // A folder refused for this member still yields a row, with no storage, and its reason
            // goes to the notice.
            if (!folder.refusal.isEmpty())
                passedOver.append(folder.refusal);
            const qv::UserLogs logs = qv::listUserLogs(folder, qv::AlertLogExtension);
            // Passed-over logs outside the window are not named, since the report would not have
            // counted them anyway.
            for (const qv::PassedOverLog& log : logs.passedOver) {
                const int day = daySerial(log.entry.day);
                if (day >= first && day <= last)
                    passedOver.append(log.reason);
            }
            for (const qv::LogFileEntry& log : logs.logs) {
                const int day = daySerial(log.day);
                if (day < first || day > last)
                    continue;
                // Bytes divided by 102.4 give tenths of a kilobyte: a 2048-byte log adds 20, shown
                // as "2.0". A size that does not convert counts 0.
                const qint64 value = qv::toInt32(double(log.stamp.size) / 102.4).value_or(0);
                tenths[day - first] += value; // two logs of one day add up
                total += value;
            }
        }
        // A member counts as active only when some log inside the window added storage; logs of
        // other days do not count.
        if (!shownBy(request.filter, total > 0))
            return std::nullopt;
        MemberRow row;
        row.cells << member.subDir << memberName(member);
        for (const qint64 value : tenths)
            row.cells << storageText(value);
        return row;
    };
    // Rows are ordered by the Name column, grid column 3.
    layout.less = byColumn(3);
    layout.widths = {3, 15, 15};
    // A failed build returns before the notice is set, so run->notice is left untouched.
    if (const qv::Status built = buildSystemFrame(request, grid, progress, layout, run); !built)
        return built;
    if (run) {
        passedOver.removeDuplicates(); // a member of two groups is read twice
        run->notice = passedOverNotice(u"The report shows nothing of these folders and logs:"_s, passedOver);
    }
    return {};
}

qv::Status BuildCustomSystemNew(const SystemUsageRequest& request, qv::ReportGrid& grid,
                                const CustomProgress& progress, CustomRun* run)
{
    // The deployment columns of every user, read once, by User_Id without regard to case. A user
    // database that cannot be read, or that lacks any of these columns (never upgraded), stops
    // the run naming the file or the columns: it would show every user as never connected.
    QHash<QString, QStringList> users;
    {
        const QString path = qv::databasePath(request.options.netDir, qv::MasterDbFileName);
        // Every column the report reads is checked for and fetched together, with User_Id first as
        // the lookup key.
        const QStringList columns{u"User_Id"_s,   u"Sub_Dir"_s,   u"LastRunDate"_s,
                                  u"SystemVer"_s, u"MachineId"_s, u"ComputerName"_s};
        // Each refusal names the database by its native path and appends why, so every early
        // return below reads the same way.
        const auto refused = [&path](const QString& why) {
            return qv::Status::failure(
                u"The user database %1 cannot be read, so no report is built.\r%2"_s.arg(
                    QDir::toNativeSeparators(path), why));
        };
        auto database = qv::UserDatabase::open(path, qv::Database::Access::ReadOnly);
        if (!database)
            return refused(database.error());
        const auto present = database.value().database().columns(u"Users"_s);
        if (!present)
            return refused(present.error());
        QStringList missing;
        for (const QString& column : columns) {
            // Column names are matched without regard to case.
            if (std::none_of(present.value().begin(), present.value().end(), [&column](const auto& info) {
                    return info.name.compare(column, Qt::CaseInsensitive) == 0;
                }))
                missing.append(column);
        }
        if (!missing.isEmpty())
            return refused(u"Its table Users lacks the deployment columns %1."_s.arg(missing.join(u", "_s)));
        // Each returned row follows the columns list, so after mid(1) a user's list holds Sub_Dir,
        // LastRunDate, SystemVer, MachineId and ComputerName at indexes 0 to 4.
        const auto values = database.value().columnValues(columns);
        if (!values)
            return refused(values.error());
        for (const QStringList& user : values.value()) {
            const QString key = user.value(0).toCaseFolded();
            // When ids differ only in letter case, the first row read wins.
            if (!users.contains(key))
                users.insert(key, user.mid(1));
        }
    }

    SystemLayout layout;
    // Six headings occupy columns 2 to 7 of ten.
    layout.columns = 10;
    layout.defaultTitle = u"System Usage Report"_s;
    // The deployment report ignores the upper heading row and writes its titles on the lower one
    // only.
    layout.headings = [](qv::ReportGrid& g, int, int lower) {
        const QStringList headings{u"Folder"_s,     u"Name"_s,       u"Last Connect"_s,
                                   u"System Ver"_s, u"Machine ID"_s, u"Computer Name"_s};
        for (int i = 0; i < headings.size(); ++i)
            g.setText(2 + i, lower, headings[i]);
    };
    layout.step = [&](const qv::GroupMember& member) -> std::optional<MemberRow> {
        // A member with no row in the database gets an empty list, so it reads as never connected.
        const QStringList user = users.value(member.userId.toCaseFolded());
        const QString lastRun = user.value(1);
        const bool connected = !lastRun.trimmed().isEmpty();
        if (!shownBy(request.filter, connected))
            return std::nullopt;
        // A stored date that cannot be read leaves moment invalid. Its row is still kept, showing
        // the raw text.
        const QDateTime moment = connected ? qv::readStoredDateTime(lastRun) : QDateTime();
        if (moment.isValid()) {
            // Only a readable connection date is tested against the window; never-connected
            // members and unreadable dates pass regardless of the window.
            const int day = daySerial(moment.date()); // the calendar day of the connection
            if (day < request.firstDay || day > request.lastDay)
                return std::nullopt;
        }
        MemberRow row;
        row.moment = moment;
        // The Folder cell comes from the database's Sub_Dir, not from the group file's
        // member.subDir.
        row.cells << user.value(0) << memberName(member)
                  << (moment.isValid() ? qv::formatGeneralDate(moment) : lastRun.trimmed()) << user.value(2)
                  << user.value(3) << user.value(4);
        return row;
    };
    switch (request.sort) {
    case DeploymentSort::UserName:
        layout.less = byColumn(3);
        break;
    case DeploymentSort::LastConnected:
        // Rows with a valid moment come first, oldest first. The rest follow in order of their
        // Last Connect text (cells[2], grid column 4), blanks last.
        layout.less = [](const MemberRow& a, const MemberRow& b) {
            if (a.moment.isValid() && b.moment.isValid())
                return a.moment < b.moment;
            if (a.moment.isValid() != b.moment.isValid())
                return a.moment.isValid();
            return textLess(a.cells.value(2), b.cells.value(2));
        };
        break;
    case DeploymentSort::SystemVersion:
        // Grid column 5 is System Ver.
        layout.less = byColumn(5);
        break;
    case DeploymentSort::MachineAddress:
        // Grid column 6 is Machine ID.
        layout.less = byColumn(6);
        break;
    // No order is set, so rows keep the group file's order.
    case DeploymentSort::None:
        break;
    }
    // Sizes grid columns 1 to 7; columns 8 to 10 keep the grid's default width.
    layout.widths = {3, 13, 15, 15, 15, 10, 10};
    return buildSystemFrame(request, grid, progress, layout, run);
}

} // namespace pellaxis
