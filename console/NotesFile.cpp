#include "NotesFile.h"

#include "common/Dates.h"
#include "common/files/OwnFiles.h"
#include "common/files/Paths.h"
#include "common/TextFile.h"
#include "common/report/PrintOptions.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>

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

// The text without its opening line when that is the text shown for a missing log.
QString withoutNoNotesLine(const QString& text)
{
    if (!text.startsWith(NoNotesText))
        return text;
    if (text.size() == NoNotesText.size())
        return QString();
    if (text.at(NoNotesText.size()) != u'\n')
        return text;
    return text.mid(NoNotesText.size() + 1);
}

} // namespace

NotesFile NotesFile::load(const QString& path, NotesKind kind, const qv::SiteDatabases& site)
{
    NotesFile notes;
    notes.path = path;
    notes.kind = kind;
    if (isNotesLog(kind)) {
        const auto read = qv::readOwnTextFile(path, site, qv::NotesLogBound);
        if (!read) {
            notes.existed = true; // something is there, and it stays as it is
            notes.writable = read.status();
            return notes;
        }
        notes.existed = read.value().has_value();
        if (notes.existed)
            notes.bytes = **read;
    } else {
        notes.existed = qv::fileExists(path, true);
        if (notes.existed) {
            if (auto bytes = qv::readFileBytes(path, qv::NotesLogBound))
                notes.bytes = bytes.value();
        }
    }
    if (!notes.existed) {
        notes.text = NoNotesText;
        return notes;
    }
    notes.lines = qv::textLines(notes.bytes);
    notes.text = withoutTrailingSpace(notes.lines.join(u'\n'));
    return notes;
}

NotesFile::Saved NotesFile::saveLog(const QString& editedText, const qv::SiteDatabases& site)
{
    return writeLog(editedText, false, site);
}

NotesFile::Saved NotesFile::createLog(const QString& editedText, const qv::SiteDatabases& site)
{
    return writeLog(withoutNoNotesLine(editedText), true, site);
}

NotesFile::Saved NotesFile::writeLog(const QString& editedText, bool create, const qv::SiteDatabases& site)
{
    if (!isNotesLog(kind))
        return {};
    if (!writable)
        return {writable, true};
    if (const qv::Status refusedNow = qv::checkOwnFile(path, site); !refusedNow)
        return {refusedNow, true};
    const auto current = qv::readOwnTextFile(path, site, qv::NotesLogBound);
    if (!current) {
        // Something put at the name since the look above, or a file that is no text, is refused
        // as the look refuses; a file that cannot be read is a failure like any other.
        const bool refusedNow = !qv::checkOwnFile(path, site) ||
                                current.error() == qv::notTextMessage(qv::resolvePath(qv::localPath(path)));
        return {current.status(), refusedNow};
    }
    if (!create && (!existed || !current.value()))
        return {};
    QStringList written = editedText.split(u'\n');
    if (current.value())
        written << addedLines(lines, qv::textLines(*current.value()));
    if (const qv::Status saved = qv::writeOwnTextLines(path, written, site); !saved)
        return {saved, false};
    existed = true;
    lines = written;
    text = written.join(u'\n');
    bytes = qv::textLinesBytes(written);
    return {};
}

bool NotesFile::deleteNewNotes() const
{
    if (kind != NotesKind::NewNotes || !existed ||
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
