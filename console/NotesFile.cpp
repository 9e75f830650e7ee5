#include "NotesFile.h"

#include "common/Dates.h"
#include "common/LineEnds.h"
#include "common/files/FileOpen.h"
#include "common/files/FolderWalk.h"
#include "common/files/OwnFiles.h"
#include "common/files/Paths.h"
#include "common/files/ReadBounds.h"
#include "common/TextFile.h"
#include "common/report/PrintOptions.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

// The text without trailing blanks and line ends; leading blanks are part of the notes.
QString withoutTrailingSpace(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

// The lines of `now` that are not among `before` (each line of `before` accounts for one equal
// line of `now`), in their order: what others wrote into the file meanwhile.
QStringList addedLines(const QStringList& before, const QStringList& now)
{
    QHash<QString, int> remaining;
    for (const QString& line : before)
        ++remaining[line];
    QStringList added;
    for (const QString& line : now) {
        auto it = remaining.find(line);
        if (it != remaining.end() && it.value() > 0)
            --it.value();
        else
            added << line;
    }
    return added;
}

// Where the first whole line of a part cut out of a notes file begins: after its first line end
// (CR, LF or CR LF), or at its start when it holds none.
qsizetype firstWholeLine(QByteArrayView part)
{
    const char* after = qv::afterFirstLineEnd(part.data(), part.data() + part.size());
    return after ? after - part.data() : 0;
}

// The bytes of a file over the notes bound that the window shows: its newest notes, the last
// NotesLogPartShown bytes from the first line that begins within them (all of them when none
// does). At most that much is read, whatever the file's size. fd stays open.
qv::Expected<QByteArray> lastPartOf(int fd, const QString& path)
{
    struct stat info{};
    if (::fstat(fd, &info) != 0)
        return qv::Status::failure(u"Cannot read %1: %2"_s.arg(path, qt_error_string(errno)));
    const qint64 part = qv::NotesLogPartShown.bytes;
    const qint64 from = std::max<qint64>(0, qint64(info.st_size) - part);
    QByteArray bytes(std::min<qint64>(qint64(info.st_size), part), Qt::Uninitialized);
    int error = 0;
    const qint64 got = qv::readAt(fd, bytes.data(), bytes.size(), from, &error);
    if (error != 0)
        return qv::Status::failure(u"Cannot read %1: %2"_s.arg(path, qt_error_string(error)));
    bytes.truncate(got);
    if (from > 0) // a line cut by the start of the part is left out
        bytes.remove(0, firstWholeLine(bytes));
    return bytes;
}

// What the window lays out of the bytes it read: at most NotesLinesShown lines and
// NotesLogPartShown bytes, the newest, each line cut at NotesLineShown characters.
struct ShownLines
{
    QStringList lines;
    qsizetype cut = 0;         // lines cut at NotesLineShown characters
    bool olderLeftOut = false; // older lines are not shown
};

ShownLines shownLines(const QByteArray& bytes)
{
    ShownLines shown;
    QByteArrayView view(bytes);
    if (view.size() > qv::NotesLogPartShown.bytes) {
        view = view.last(qv::NotesLogPartShown.bytes);
        view = view.sliced(firstWholeLine(view));
        shown.olderLeftOut = true;
    }
    shown.lines = qv::textLines(view.toByteArray());
    if (shown.lines.size() > NotesLinesShown) {
        shown.lines.remove(0, shown.lines.size() - NotesLinesShown);
        shown.olderLeftOut = true;
    }
    for (QString& line : shown.lines) {
        if (line.size() > NotesLineShown) {
            line.truncate(NotesLineShown);
            ++shown.cut;
        }
    }
    return shown;
}

// Why the window never writes back a log it shows from path: a level of its folder below NETDIR
// is a link (read where it leads, never written through); empty when none is.
QString linkedFolderOf(const QString& path)
{
    const qv::WritePlace place = qv::placeForWriting(path);
    if (place.ok() || place.folder.error != ELOOP)
        return {};
    return place.status().error() + u": the notes are read where it leads and shown read-only, as nothing "
                                     u"is written through a link."_s;
}

// The identity of the folder open at fd.
std::optional<qv::FileIdentity> folderIdentityOf(int fd)
{
    struct stat info{};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return std::nullopt;
    return qv::FileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
}

// 20,000: the figure with thousands separated, whatever the desktop's language.
QString thousands(qsizetype n)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(qint64(n));
}

} // namespace

NotesFile NotesFile::load(const QString& path, NotesKind kind, const qv::SiteDatabases& site)
{
    NotesFile notes = load(qv::placeForWriting(qv::resolvePath(qv::localPath(path))), kind, site);
    notes.path = path;
    return notes;
}

NotesFile NotesFile::load(const qv::WritePlace& place, NotesKind kind, const qv::SiteDatabases& site)
{
    NotesFile notes;
    notes.path = place.path;
    notes.kind = kind;
    notes.folderIdentity = folderIdentityOf(place.dirFd());
    int error = 0;
    std::optional<QByteArray> read;
    if (isNotesLog(kind)) {
        auto own = qv::readOwnTextFile(place, site, qv::NotesLogBound, &error);
        if (!own && error != EFBIG) {
            notes.existed = true; // something is there, and it stays as it is
            notes.writable = own.status();
            return notes;
        }
        if (own)
            read = std::move(own).value();
        notes.readOnly = linkedFolderOf(place.path);
    } else if (place.ok()) {
        // The new notes are the workstations' file, read wherever a link at the name leads.
        const qv::OpenedFile opened = qv::openFileForReadingAt(place.dirFd(), place.name, place.path, true);
        if (opened.fd >= 0) {
            const auto bytes = qv::readBounded(opened.fd, place.path, qv::NotesLogBound, &error);
            ::close(opened.fd);
            read = bytes ? bytes.value() : QByteArray();
        }
    }
    qint64 size = 0;
    if (error == EFBIG) {
        // Too large to be written back: its newest part is shown, read-only.
        const qv::OpenedFile opened = qv::openFileForReadingAt(place.dirFd(), place.name, place.path, !isNotesLog(kind));
        auto part = opened.fd >= 0 ? lastPartOf(opened.fd, place.path) : qv::Expected<QByteArray>(opened.status);
        struct stat info{};
        size = opened.fd >= 0 && ::fstat(opened.fd, &info) == 0 ? qint64(info.st_size) : 0;
        if (opened.fd >= 0)
            ::close(opened.fd);
        notes.readOnly = qv::tooLargeText(place.path, size, qv::NotesLogBound) +
                         u"; it is shown read-only. Move its older part aside to add notes."_s;
        read = part ? part.value() : QByteArray();
    }
    notes.existed = read.has_value();
    if (!notes.existed)
        return notes;
    // The part shown passes the checks of a whole log: one holding a NUL byte (a sparse file's
    // hole reads as NULs) is no text, and nothing of it is shown.
    if (read->contains('\0')) {
        notes.writable = qv::Status::failure(
            error == EFBIG ? qv::tooLargeText(place.path, size, qv::NotesLogBound) +
                                 u", and its newest part holds NUL bytes: it is not a text file"_s
                           : qv::notTextMessage(place.path));
        notes.readOnly.clear();
        return notes;
    }
    notes.bytes = std::move(*read);
    ShownLines shown = shownLines(notes.bytes);
    QStringList why;
    if (!notes.readOnly.isEmpty())
        why << notes.readOnly;
    else if (shown.olderLeftOut)
        why << u"%1 holds more than the notes window shows at once (the newest %2 lines, %3 at most); its "
               u"newest part is shown, read-only. Move its older part aside to add notes."_s.arg(
                   place.path, thousands(NotesLinesShown), qv::fileSizeText(qv::NotesLogPartShown.bytes));
    if (shown.cut > 0) {
        const bool one = shown.cut == 1;
        const QString lines = why.isEmpty() ? u"%1 line%2 of %3"_s.arg(thousands(shown.cut), one ? u""_s : u"s"_s, place.path)
                                            : u"%1 of its lines"_s.arg(thousands(shown.cut));
        why << u"%1 %2 longer than the %3 characters the notes window shows of a line and %4 shown cut there%5"_s.arg(
            lines, one ? u"is"_s : u"are"_s, thousands(NotesLineShown), one ? u"is"_s : u"are"_s,
            why.isEmpty() ? u"; the notes are shown read-only, so that nothing of them is lost."_s : u"."_s);
    }
    notes.readOnly = why.join(u' ');
    notes.lines = std::move(shown.lines);
    notes.text = withoutTrailingSpace(notes.lines.join(u'\n'));
    return notes;
}

bool NotesFile::isThere() const
{
    const qv::WritePlace place = qv::placeForWriting(qv::resolvePath(qv::localPath(path)));
    struct stat info{};
    return place.ok() && ::fstatat(place.dirFd(), place.name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

NotesFile::Saved NotesFile::saveLog(const QString& editedText, const qv::SiteDatabases& site)
{
    return writeLog(editedText, false, site);
}

NotesFile::Saved NotesFile::createLog(const QString& editedText, const qv::SiteDatabases& site)
{
    if (const qv::Status refused = creationRefusal(); !refused)
        return {refused, true, false, true};
    return writeLog(editedText, true, site);
}

qv::Status NotesFile::creationRefusal() const
{
    if (kind != NotesKind::UserLog)
        return {};
    const QString folder = QFileInfo(qv::resolvePath(qv::localPath(path))).absolutePath();
    const qv::WriteFolder there = qv::openFolderForWriting(folder);
    if (!there.status && there.error != ENOENT)
        return qv::Status::failure(there.status.error() + u"; the notes were not saved."_s);
    if (!there.status)
        return qv::Status::failure(folder + u" no longer exists; the notes were not saved."_s);
    if (ownerStillHere && !ownerStillHere())
        return qv::Status::failure(u"The user of "_s + folder +
                                   u" was deleted while the notes were shown; the notes were not saved."_s);
    return {};
}

NotesFile::Saved NotesFile::writeLog(const QString& editedText, bool create, const qv::SiteDatabases& site)
{
    if (!writable)
        return {writable, true};
    if (!editable())
        return {qv::Status::failure(readOnly.isEmpty() ? path + u" is not written by this window"_s : readOnly),
                true};
    // The log's folder is opened once: the log is read back and replaced through it.
    const qv::WritePlace place = qv::placeForWriting(qv::resolvePath(qv::localPath(path)));
    if (!place.ok()) {
        if (place.folder.error == ENOENT && !create)
            return {qv::Status::failure(path + u" no longer exists."_s), false, true};
        return {place.status(), !place.folder.refusedAt.isEmpty()};
    }
    // A user's log is written only into the folder it was read from: a folder put at its name since
    // (another user's, renamed there) gets nothing of these notes.
    if (kind == NotesKind::UserLog && folderIdentity && folderIdentityOf(place.dirFd()) != folderIdentity)
        return {qv::Status::failure(place.folder.path + u" is no longer the folder the notes were read from: it "
                                                        u"was replaced since"_s),
                true};
    if (const qv::Status refusedNow = qv::checkOwnFile(place, site); !refusedNow)
        return {refusedNow, true};
    const auto current = qv::readOwnTextFile(place, site, qv::NotesLogBound);
    if (!current) {
        // Something put at the name since the look above, or a file that is no text, is refused
        // as the look refuses; a file that cannot be read (or has grown past the notes bound)
        // is a failure like any other, which the window keeps its text for.
        const bool refusedNow =
            !qv::checkOwnFile(place, site) || current.error() == qv::notTextMessage(place.path);
        return {current.status(), refusedNow};
    }
    if (!create && !current.value())
        return {qv::Status::failure(path + u" no longer exists."_s), false, true};
    QStringList written = editedText.split(u'\n');
    if (current.value())
        written << addedLines(lines, qv::textLines(*current.value()));
    if (const qv::Status saved = qv::writeOwnTextLines(place, written, site); !saved)
        return {saved, false};
    existed = true;
    lines = written;
    text = written.join(u'\n');
    bytes = qv::textLinesBytes(written);
    return {};
}

bool NotesFile::deleteNewNotes() const
{
    if (kind != NotesKind::NewNotes || !existed || !writable || !readOnly.isEmpty() ||
        QFileInfo(path).fileName().compare(u"NOTES.LOG"_s, Qt::CaseInsensitive) != 0)
        return false;
    auto current = qv::readFileBytes(path, qv::NotesLogBound);
    if (!current || current.value() != bytes)
        return false;
    return QFile::remove(qv::resolvePath(path));
}

QString createLogQuestion(const QString& path)
{
    return u"The notes log "_s + path + u" does not exist. Do you want to create it with these notes?"_s;
}

QString recreateLogQuestion(const QString& path)
{
    return u"The notes log "_s + path + u" no longer exists. Do you want to create it with these notes?"_s;
}

QString notesStampLine(const QDateTime& now, const QString& userName)
{
    return qv::formatMmDdYyHhMm(now) + u" -- "_s + userName;
}

QStringList wrapPrintLine(const QString& line, int widthLimit,
                          const std::function<int(const QString&)>& width)
{
    if (width(line) <= widthLimit)
        return {line};
    QStringList chunks;
    QString chunk;
    for (const QChar c : line) {
        if (width(chunk + c) < widthLimit) {
            chunk += c;
        } else {
            chunks << chunk;
            chunk = c;
        }
    }
    chunks << chunk;
    return chunks;
}

namespace {

qv::Status paintNotes(QPagedPaintDevice& printer, const QString& title, const QStringList& lines,
                      const QDateTime& now)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return qv::Status::failure(u"The printer could not be started."_s);
    const QFontMetrics metrics(painter.font(), &printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.logicalDpiX());
    const int pageWidth = page.width();
    const int pageHeight = page.height();
    const int limit = pageWidth - metrics.horizontalAdvance(QString(20, u'Z'));
    const auto width = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };

    const QString indent = u"    "_s;
    QStringList printed{QString(), title,
                        indent + u"Printed: "_s + qv::formatLongDate(now.date()) + u" at "_s +
                            now.toString(u"HH:mm"_s),
                        QString()};
    for (const QString& line : lines) {
        for (const QString& chunk : wrapPrintLine(line, limit, width))
            printed << indent + chunk;
    }
    printed << QString() << indent + u"End of printout."_s;

    int y = 0;
    for (const QString& line : printed) {
        if (y + metrics.height() > pageHeight) {
            // A page that cannot be started (a PDF file whose disk is full) ends the printout.
            if (!printer.newPage()) {
                painter.end();
                return qv::Status::failure(u"a page cannot be started"_s);
            }
            y = 0;
        }
        painter.drawText(0, y + metrics.ascent(), line);
        y += metrics.lineSpacing();
    }
    painter.end();
    return {};
}

} // namespace

qv::Status printNotes(QPagedPaintDevice& printer, const QString& title, const QStringList& lines,
                      const QDateTime& now)
{
    return qv::runPrintJob(printer,
                           [&](QPagedPaintDevice& target) { return paintNotes(target, title, lines, now); });
}

QString notesCaption(NotesKind kind, const QString& userName, const qv::Language& language)
{
    if (kind == NotesKind::NewNotes)
        return language.text(105, u"New Quorvane User Notes"_s);
    const QString name = kind == NotesKind::UserLog ? userName : u"All Users"_s;
    if (language.active())
        return language.text(223, {}) + u' ' + name;
    return u"User Notes Log for: "_s + name;
}

} // namespace corvanta
