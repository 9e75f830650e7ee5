/*
 * Finds a site's daily logs by their file names and turns each name into a LogFileEntry holding
 * its day and an entry text. An old-form name, TALY and three digits, gives a day number whose
 * year comes from the file's last write; a new-form name of eight digits starting 19 or 20 is the
 * date itself. ListLogFiles works on a folder path, while listUserLogs, openUserLog and
 * readUserLog work through an open folder descriptor without following links, reading only within
 * DayLogBound. logValue reads plain integers directly and hands the rest to Val.
 */
#include "LogFiles.h"

#include "Dates.h"
#include "Numbers.h"
#include "common/files/FileOpen.h"
#include "common/files/Paths.h"
#include "common/files/ReadBounds.h"
#include "common/files/TextBytes.h"
#include "common/files/UserFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

const QString OldFormPrefix = u"TALY"_s;

bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// The day of an old-form name: its day number counted from 1 January of the year of the last
// write, or of the year before when the number lies after the day of the last write.
QDate dayFromDayNumber(QStringView base, const QDate& lastWrite)
{
    // A day number that does not read as a number gives 0, the day before 1 January. TALY040 last
    // written on day 69 is day 40 of that year; TALY300 lies after day 69, so it is day 300 of the
    // year before.
    const int dayNumber = toInt16(logValue(base.mid(4, 3))).value_or(0);
    const int year = dayNumber > lastWrite.dayOfYear() ? lastWrite.year() - 1 : lastWrite.year();
    return QDate(year, 1, 1).addDays(dayNumber - 1);
}

// The day of a new-form name, invalid when its eight characters are no date.
QDate dayFromNameDate(QStringView base)
{
    if (!allDigits(base))
        return {};
    // QDate is invalid for an impossible month or day, such as 20231332, and entryOfName then
    // refuses the name.
    return QDate(base.left(4).toInt(), base.mid(4, 2).toInt(), base.mid(6, 2).toInt());
}

} // namespace

int LogFileEntry::dataDate() const
{
    return qv::dataDate(day);
}

QString LogFileEntry::label() const
{
    return formatYyMmDd(day) + u"  -  "_s + formatLongDate(day);
}

QString LogFileEntry::path(const QString& folder, const QString& extension) const
{
    return resolvePath(folder + u'/' + fileNameFor(extension));
}

QString LogFileEntry::fileNameFor(const QString& extension) const
{
    // A new-form name is rebuilt from the century (characters 8 and 9 of the entry) and the pairs
    // at 0, 3 and 6 of its date text; an old form is TALY and the three digits after the date.
    const QString base = isNewForm()
                             ? QString(entry.mid(8, 2) + entry.mid(0, 2) + entry.mid(3, 2) + entry.mid(6, 2))
                             : QString(OldFormPrefix + entry.mid(8, 3));
    return base + u'.' + extension.toUpper();
}

QString clockHourText(int hourIndex)
{
    // Hour index n names clock hour n - 1; only the last two characters of Str's text of it are
    // kept.
    return Str(static_cast<long long>(hourIndex) - 1).right(2);
}

namespace {

template <class View> double logValueOf(View text)
{
    qsizetype i = 0;
    while (i < text.size() && QChar(text[i]) == u' ')
        ++i;
    const qsizetype start = i;
    const bool negative = i < text.size() && QChar(text[i]) == u'-';
    if (negative)
        ++i;
    long long value = 0;
    qsizetype digits = 0;
    // At most 15 digits are read directly, which a long long and a double hold exactly; a
    // sixteenth digit stops the loop and, being a digit, sends the text to Val.
    while (i < text.size() && QChar(text[i]) >= u'0' && QChar(text[i]) <= u'9' && digits < 15) {
        value = value * 10 + (QChar(text[i]).unicode() - u'0');
        ++i;
        ++digits;
    }
    // Anything that may continue a number (a fraction, an exponent, more digits, a hex or octal
    // prefix) goes the long way.
    const bool plain =
        digits > 0 && (i == text.size() || !QStringView(u".eEdD0123456789&").contains(QChar(text[i])));
    // " 42" gives 42 and "-7x" gives -7 here; "3.5" and "1E3" are not plain and go to Val.
    if (plain)
        return double(negative ? -value : value);
    // With no digit, only a text starting with +, -, . or & (as "&H10") still goes to Val; an
    // empty or other text is 0 at once.
    if (digits == 0 && (start == text.size() || !QStringView(u"+-.&").contains(QChar(text[start]))))
        return 0;
    return Val(text);
}

} // namespace

double logValue(QStringView text)
{
    return logValueOf(text);
}

double logValue(QLatin1StringView bytes)
{
    return logValueOf(bytes);
}

namespace {

// The log a file of that name is when its last write was at lastWrite (only old-form names use it):
// lastWrite() gives that time, asked for only for an old-form name.
template <typename LastWrite> std::optional<LogFileEntry> entryOfName(const QString& name, const LastWrite& lastWrite)
{
    // The extension is what follows the last dot and is not checked here; a name without a dot is
    // no log.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    // Upper-cased so both forms match in any letter case; fileName keeps the name as found.
    const QString base = name.left(dot).toUpper();
    LogFileEntry e;
    e.fileName = name;
    if (base.size() == 7 && base.startsWith(OldFormPrefix)) {
        const QDateTime time = lastWrite();
        if (!time.isValid())
            return std::nullopt;
        e.day = dayFromDayNumber(base, time.date());
        e.entry = formatYyMmDd(e.day) + base.mid(4, 3);
    } else if (base.size() == 8 && (base.startsWith(u"19"_s) || base.startsWith(u"20"_s))) {
        e.day = dayFromNameDate(base);
        if (!e.day.isValid())
            return std::nullopt;
        // The entry of a new-form name is its date text, the century and a star, which fileNameFor
        // reads back.
        e.entry = formatYyMmDd(e.day) + base.left(2) + u'*';
    } else {
        return std::nullopt;
    }
    return e;
}

std::optional<LogFileEntry> entryOf(const QString& name, const QDateTime& lastWrite)
{
    return entryOfName(name, [&lastWrite] { return lastWrite; });
}

// Puts items in logNameOrder by the names nameOf gives, each name upper-cased once (not at every
// comparison: a user's folder holds thousands of logs).
template <typename T, typename NameOf> void sortByLogName(QList<T>& items, const NameOf& nameOf)
{
    // Keys are built once per item with its index; ties fall back to the exact names, and the
    // items are then moved into a new list in key order, replacing the old one.
    QList<std::pair<QString, qsizetype>> keys;
    keys.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        keys.append({logNameKey(nameOf(items[i])), i});
    std::sort(keys.begin(), keys.end(), [&items, &nameOf](const auto& a, const auto& b) {
        const int byKey = a.first.compare(b.first);
        return byKey != 0 ? byKey < 0 : nameOf(items[a.second]) < nameOf(items[b.second]);
    });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (const auto& key : std::as_const(keys))
        sorted.append(std::move(items[key.second]));
    items = std::move(sorted);
}

} // namespace

QString logNameKey(const QString& fileName)
{
    return fileName.toUpper();
}

bool logNameOrder(const QString& a, const QString& b)
{
    // TALY001.DAT and taly001.dat share a key, so the exact comparison decides, putting the
    // upper-case spelling first.
    const int byKey = logNameKey(a).compare(logNameKey(b));
    return byKey != 0 ? byKey < 0 : a < b; // two spellings of one name, in a fixed order
}

std::optional<LogFileEntry> logFileEntry(const QFileInfo& file)
{
    std::optional<LogFileEntry> entry = entryOf(file.fileName(), file.lastModified());
    // A name that reads as a log gets its size and time stamp only when it is a regular file;
    // otherwise it comes back without one.
    if (entry && file.isFile())
        entry->stamp = {file.size(), file.lastModified().toMSecsSinceEpoch()};
    return entry;
}

QDate oldFormLogDay(const QString& name, const QDateTime& lastWrite)
{
    return dayFromDayNumber(name.toUpper(), lastWrite.toLocalTime().date());
}

std::optional<QDate> logNameDay(const QString& name, const QDateTime& lastWrite)
{
    const std::optional<LogFileEntry> entry = entryOf(name, lastWrite);
    return entry ? std::optional<QDate>(entry->day) : std::nullopt;
}

std::optional<LogFileEntry> logFileEntry(const QString& folder, const QString& name)
{
    return logFileEntry(QFileInfo(folder + u'/' + name));
}

namespace {

// The names of the folder's entries with the suffix (any letter case) that are not among listed,
// from the folder's names alone: nothing is looked at but them.
QStringList otherNames(const QString& folder, const QString& suffix, const QStringList& listed)
{
    QStringList others;
    // Entries are taken by their names alone and decoded with Qt's file-name codec; a folder that
    // cannot be opened gives no names.
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return others;
    const QSet<QString> files(listed.cbegin(), listed.cend());
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.endsWith(suffix, Qt::CaseInsensitive) && !files.contains(name))
            others << name;
    }
    ::closedir(dir);
    std::sort(others.begin(), others.end(), logNameOrder);
    return others;
}

// The log an entry that is no file stands for by its name; an old-form name takes the time of what
// it leads to, or its own when it leads nowhere.
std::optional<LogFileEntry> notAFileEntry(const QString& folder, const QString& name)
{
    const QFileInfo info(folder + u'/' + name);
    // lastModified follows a link and is invalid for one leading nowhere; lstat of the entry
    // itself then supplies its own modification time, in whole seconds.
    QDateTime lastWrite = info.lastModified();
    struct stat own
    {
    };
    if (!lastWrite.isValid() && ::lstat(QFile::encodeName(info.filePath()).constData(), &own) == 0)
        lastWrite = QDateTime::fromSecsSinceEpoch(own.st_mtim.tv_sec);
    return entryOf(name, lastWrite);
}

} // namespace

QList<LogFileEntry> ListLogFiles(const QString& folder, const QString& extension,
                                 QList<LogFileEntry>* notFiles)
{
    const QString suffix = u'.' + extension.toUpper();
    QStringList names;
    for (const QString& listed : listFiles(folder))
        names.append(QFileInfo(listed).fileName());
    std::sort(names.begin(), names.end(), logNameOrder);

    QList<LogFileEntry> entries;
    for (const QString& name : std::as_const(names)) {
        if (!name.endsWith(suffix, Qt::CaseInsensitive))
            continue;
        if (auto e = logFileEntry(folder, name))
            entries.append(std::move(*e));
    }
    if (notFiles) {
        notFiles->clear();
        // Only names that listFiles did not give are looked at, in the resolved folder, each dated
        // by notAFileEntry.
        const QString resolved = resolvePath(folder);
        for (const QString& name : otherNames(resolved, suffix, names)) {
            if (auto e = notAFileEntry(resolved, name))
                notFiles->append(std::move(*e));
        }
    }
    return entries;
}

namespace {

QString notALogOfTheFolder(const QString& path, int fd, const QByteArray& name)
{
    return linkMessageAt(fd, name, path) + u"; a user's logs are read only as files of the user's own folder"_s;
}

} // namespace

UserLogs listUserLogs(const UserFolderToRead& folder, const QString& extension)
{
    UserLogs listed;
    // An unreadable or unopened folder gives empty lists, not an error.
    if (!folder.readable() || !folder.handle.isOpen())
        return listed;
    const int fd = folder.fd();
    const QString suffix = u'.' + extension.toUpper();
    for (const QByteArray& entry : folderEntries(fd)) {
        const QString name = QFile::decodeName(entry);
        if (!name.endsWith(suffix, Qt::CaseInsensitive))
            continue;
        struct stat info{};
        // AT_SYMLINK_NOFOLLOW describes a link itself, so a link is sorted below by its own kind,
        // never by what it leads to.
        if (::fstatat(fd, entry.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone since the listing
        const FileStamp stamp = fileStampOf(info);
        std::optional<LogFileEntry> log =
            entryOfName(name, [&stamp] { return QDateTime::fromMSecsSinceEpoch(stamp.modifiedMs); });
        if (!log)
            continue;
        const QString path = folder.folder + u'/' + name;
        // A regular file within DayLogBound is listed with its stamp; a larger one, a link or
        // anything else is passed over with the message the user sees, named but never read.
        if (S_ISREG(info.st_mode) && stamp.size <= DayLogBound.bytes) {
            log->stamp = stamp;
            listed.logs.append(std::move(*log));
        } else if (S_ISREG(info.st_mode)) {
            listed.passedOver.append({*log, tooLargeText(path, stamp.size, DayLogBound) + u"; it is not read."_s});
        } else if (S_ISLNK(info.st_mode)) {
            listed.passedOver.append({*log, notALogOfTheFolder(path, fd, entry)});
        } else {
            listed.passedOver.append({*log, u"Cannot read %1: it is %2"_s.arg(path, notAFileKind(info.st_mode))});
        }
    }
    sortByLogName(listed.logs, [](const LogFileEntry& log) -> const QString& { return log.fileName; });
    sortByLogName(listed.passedOver, [](const PassedOverLog& log) -> const QString& { return log.entry.fileName; });
    return listed;
}

OpenedLog openUserLog(const UserFolderToRead& folder, const QString& name)
{
    OpenedLog log;
    if (!folder.readable() || !folder.handle.isOpen()) {
        log.path = folder.folder + u'/' + name;
        log.error = ENOENT;
        log.status = Status::failure(u"%1: the log is not there."_s.arg(log.path));
        return log;
    }
    const int fd = folder.fd();
    // The folder's own spelling of the name is used when findFolderEntry finds one, else the name
    // encoded as given; log.path names that spelling.
    const QByteArray entry = findFolderEntry(fd, name).value_or(QFile::encodeName(name));
    log.path = folder.folder + u'/' + QFile::decodeName(entry);
    const OpenedFile opened = openFileForReadingAt(fd, entry, log.path, false);
    if (opened.fd < 0) {
        log.error = opened.error;
        struct stat info{};
        // After a failed open the entry is checked without following links: a link reports ELOOP
        // with the folder-only message whatever the open said, a missing entry says the log is not
        // there, and anything else keeps the open's status.
        if (::fstatat(fd, entry.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
            log.error = ELOOP;
            log.status = Status::failure(notALogOfTheFolder(log.path, fd, entry));
        } else if (opened.error == ENOENT) {
            log.status = Status::failure(u"%1: the log is not there."_s.arg(log.path));
        } else {
            log.status = opened.status;
        }
        return log;
    }
    log.file = FolderHandle(opened.fd);
    log.stamp = openFileStamp(opened.fd).value_or(FileStamp{});
    return log;
}

Expected<QByteArray> readUserLog(const OpenedLog& log, NulRuns* nul, NulMarks* marks)
{
    if (!log.ok())
        return log.status;
    // The text is read through the descriptor opened earlier, bounded by DayLogBound, with nul and
    // marks passed on to readTextBounded.
    return readTextBounded(log.fd(), log.path, DayLogBound, nul, nullptr, marks);
}

} // namespace qv
