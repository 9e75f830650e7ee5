#include "IniFile.h"

#include "common/files/FileOpen.h"
#include "IniFolder.h"
#include "LineEnds.h"
#include "common/files/OwnFiles.h"
#include "common/files/Paths.h"
#include "Strings.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// One line of the file as stored: its bytes and its line end (empty on a last line without one),
// with its text decoded and trimmed as the lookups compare it.
struct RawLine
{
    QByteArray text;
    QByteArray end;
    QString trimmed;
};

RawLine rawLine(QByteArray text, QByteArray end)
{
    QString trimmed = decodeWindows1252(text).trimmed();
    return {std::move(text), std::move(end), std::move(trimmed)};
}

std::vector<RawLine> splitRawLines(const QByteArray& bytes)
{
    std::vector<RawLine> lines;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        const qsizetype endLength = (c == '\r' && i + 1 < size && bytes.at(i + 1) == '\n') ? 2 : 1;
        // The line ends share one copy each.
        static const QByteArray crlf = "\r\n", cr = "\r", lf = "\n";
        lines.push_back(rawLine(bytes.mid(start, i - start), endLength == 2 ? crlf : c == '\r' ? cr : lf));
        i += endLength - 1;
        start = i + 1;
    }
    if (start < size)
        lines.push_back(rawLine(bytes.mid(start), QByteArray()));
    return lines;
}

// Where a section and a key lie in the file's lines; -1 for what is missing.
struct Location
{
    int section = -1;       // the section's header line
    int lastOfSection = -1; // the section's last line that is not blank
    int key = -1;
    QString keyName; // the key as the file spells it
    QString value;   // trimmed
};

bool isSectionHeader(const QString& trimmedLine)
{
    return trimmedLine.startsWith(u'[');
}

QString sectionName(const QString& trimmedLine)
{
    const qsizetype close = trimmedLine.indexOf(u']');
    return trimmedLine.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

// The first section of that name, and the first key of that name in it.
Location locate(const std::vector<RawLine>& lines, const QString& section, const QString& key)
{
    Location where;
    for (int i = 0; i < int(lines.size()); ++i) {
        const QString& line = lines[std::size_t(i)].trimmed;
        if (isSectionHeader(line)) {
            if (where.section >= 0)
                break;
            if (sectionName(line).compare(section, Qt::CaseInsensitive) == 0)
                where.section = where.lastOfSection = i;
            continue;
        }
        if (where.section < 0)
            continue;
        if (!line.isEmpty())
            where.lastOfSection = i;
        if (key.isEmpty())
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (where.key >= 0 || equals < 0 || line.startsWith(u';'))
            continue;
        const QString name = line.left(equals).trimmed();
        if (name.compare(key, Qt::CaseInsensitive) == 0) {
            where.key = i;
            where.keyName = name;
            where.value = line.mid(equals + 1).trimmed();
        }
    }
    return where;
}

bool holdsLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// Why a write of the entry is refused; ok for an entry that can be written.
Status checkEntry(const QString& path, const IniEntry& entry)
{
    if (holdsLineBreak(entry.section) || holdsLineBreak(entry.key) || holdsLineBreak(entry.value))
        return Status::failure(
            u"Cannot write to %1: a line break in [%2] %3"_s.arg(path, entry.section, entry.key));
    if (entry.section.trimmed().isEmpty() || entry.key.trimmed().isEmpty())
        return Status::failure(
            u"Cannot write to %1: no section or key name in [%2] %3"_s.arg(path, entry.section, entry.key));
    // A name that no read could find again would be added anew on every write.
    if (entry.section != entry.section.trimmed() || entry.section.contains(u']'))
        return Status::failure(u"Cannot write to %1: blanks around or a ']' in the section name [%2]"_s.arg(
            path, entry.section));
    if (entry.key != entry.key.trimmed() || entry.key.contains(u'=') || entry.key.startsWith(u';') ||
        entry.key.startsWith(u'['))
        return Status::failure(
            u"Cannot write to %1: the key name \"%2\" has blanks around it, a '=' in it, or begins with ';' "
            u"or '['"_s.arg(path, entry.key));
    // Windows-1252 has no byte for it: the file would hold a substitute and read back changed.
    for (const QString* text : {&entry.section, &entry.key, &entry.value}) {
        if (const qsizetype at = firstNotWindows1252(*text); at >= 0)
            return Status::failure(u"Cannot write to %1: [%2] %3 holds the character %4, which the file cannot "
                                   u"hold"_s.arg(path, entry.section, entry.key, describeCharacter(*text, at)));
    }
    return {};
}

// Replaces the key's value in place, or appends the key to its section, or the section with the
// key to the lines.
void applyEntry(std::vector<RawLine>& lines, const IniEntry& entry)
{
    const QByteArray crlf = "\r\n";
    const Location where = locate(lines, entry.section, entry.key);
    if (where.key >= 0) {
        RawLine& line = lines[std::size_t(where.key)];
        line = rawLine(encodeWindows1252(where.keyName + u'=' + entry.value), line.end);
        return;
    }
    const int after = where.section >= 0 ? where.lastOfSection : int(lines.size()) - 1;
    if (after >= 0 && lines[std::size_t(after)].end.isEmpty())
        lines[std::size_t(after)].end = crlf;
    std::vector<RawLine> added;
    if (where.section < 0)
        added.push_back(rawLine(encodeWindows1252(u'[' + entry.section + u']'), crlf));
    added.push_back(rawLine(encodeWindows1252(entry.key + u'=' + entry.value), crlf));
    lines.insert(lines.begin() + (after + 1), added.begin(), added.end());
}

// Where a byte next occurs at or after a position, found with memchr and kept until passed:
// each byte of the text is searched once whatever the number of lines.
class NextByte
{
public:
    NextByte(QByteArrayView text, char byte) : m_text(text), m_byte(byte) {}

    // The first occurrence at or after from, or the text's size when there is none.
    qsizetype from(qsizetype from)
    {
        if (m_at < from) {
            const void* hit = std::memchr(m_text.data() + from, m_byte, std::size_t(m_text.size() - from));
            m_at = hit ? static_cast<const char*>(hit) - m_text.data() : m_text.size();
        }
        return m_at;
    }

private:
    QByteArrayView m_text;
    char m_byte;
    qsizetype m_at = -1;
};

// The line that holds the byte at, in a text whose lines from `from` on are still to be read: where
// it begins, its length without its line end, and where the next line begins (CR LF, CR and LF
// each end a line; bytes after the last line end make one more line). Its ends are found with
// memrchr and findLineEnd, so that a long line costs no pass byte by byte.
struct RawSpan
{
    qsizetype start;
    qsizetype length;
    qsizetype next;
};

RawSpan lineAround(QByteArrayView text, qsizetype from, qsizetype at)
{
    const char* data = text.data();
    qsizetype start = from;
    for (const char end : {'\r', '\n'}) {
        if (const void* hit = memrchr(data + start, end, std::size_t(at - start)))
            start = static_cast<const char*>(hit) - data + 1;
    }
    const qsizetype end = findLineEnd(data + at, data + text.size()) - data;
    qsizetype next = end + 1;
    if (end + 1 < text.size() && data[end] == '\r' && data[end + 1] == '\n')
        ++next;
    return {start, end - start, std::min(next, text.size())};
}

// The line's text as decodeWindows1252 gives it, in buffer: plain ASCII, the common case, is
// widened into the buffer kept from line to line, so that a section of many short keys costs no
// allocation per line.
QStringView decodeLine(QByteArrayView bytes, QString& buffer)
{
    buffer.resize(bytes.size());
    char16_t* out = reinterpret_cast<char16_t*>(buffer.data());
    uchar any = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        any |= c;
        out[i] = c;
    }
    if (any >= 0x80)
        buffer = decodeWindows1252(bytes);
    return buffer;
}

} // namespace

IniFile::IniFile(QString path, const ReadBound& bound) : m_path(std::move(path)), m_bound(bound)
{
    if (!m_path.contains(u'/') && !m_path.contains(u'\\'))
        m_path = iniFilePath(QString(), m_path);
}

Expected<std::optional<QByteArray>> IniFile::bytesIfThere() const
{
    if (m_folder)
        return readOwnTextFile(ownPlace(), *m_own, m_bound);
    return readFileIfThere(m_path, m_bound);
}

Expected<QString> IniFile::read(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Expected<std::optional<QByteArray>> bytes = bytesIfThere();
    if (!bytes)
        return bytes.status();
    if (!bytes.value())
        return defaultValue;
    // One pass over views of the text: a file of millions of lines costs no line of its own.
    const std::optional<QString> value = iniValuesIn(**bytes, {{section, key}}).constFirst();
    return value.value_or(defaultValue);
}

Status IniFile::write(const QString& section, const QString& key, const QString& value) const
{
    return writeAll({{section, key, value}});
}

namespace {

QString readOnlyMessage(const QString& path)
{
    return u"Cannot write to %1: the file is read-only"_s.arg(path);
}

// The bytes of a file about to be replaced: empty for a new file; refused for a read-only one.
Expected<QByteArray> bytesToRewrite(const QString& path, const ReadBound& bound)
{
    const QFileInfo info(path);
    // Only nothing at the name is a new file: whatever else stands there (a link that leads nowhere
    // too) is judged by the rule of saves.
    if (lookAtName(path).nothing()) {
        if (QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(defaultIniFolder()))
            QDir().mkpath(info.absolutePath());
        return QByteArray();
    }
    // The file is read where the save will write it, by the rule of saves: what it refuses is
    // neither read nor written.
    const WriteTarget target = writeTarget(path, WriteAct::Replace);
    if (!target.ok())
        return target.status;
    if (!target.file)
        return QByteArray();
    const QFileInfo file(target.place.path);
    // A file without any write bit is read-only even for the super-user, as the
    // read-only attribute was for everyone.
    const auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (!file.isWritable() || !(file.permissions() & anyWrite))
        return Expected<QByteArray>::failure(readOnlyMessage(path));
    return readFileBytes(target.place.path, bound);
}

// The same for a file of the program's own, read through its folder's handle by the rules of
// OwnFiles.h, which refuse what may not be written back.
Expected<QByteArray> ownBytesToRewrite(const WritePlace& place, const ReadBound& bound, const SiteDatabases& site)
{
    Expected<std::optional<QByteArray>> read = readOwnTextFile(place, site, bound);
    if (!read)
        return read.status();
    if (!read.value())
        return QByteArray();
    if (struct stat there{};
        ::fstatat(place.dirFd(), place.name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(there.st_mode & 0222) || ::faccessat(place.dirFd(), place.name.constData(), W_OK, 0) != 0)
        return Expected<QByteArray>::failure(readOnlyMessage(place.path));
    return std::move(*read.value());
}

QByteArray joinedLines(const std::vector<RawLine>& lines)
{
    QByteArray out;
    for (const RawLine& line : lines)
        out += line.text + line.end;
    return out;
}

} // namespace

IniFile& IniFile::ownFileIn(const WriteFolder& folder, SiteDatabases site)
{
    m_own = std::move(site);
    m_folder = std::make_shared<const WriteFolder>(duplicateFolder(folder));
    return *this;
}

Expected<QByteArray> IniFile::readInFolder() const
{
    const WritePlace place = ownPlace();
    Expected<std::optional<QByteArray>> read = readOwnTextFile(place, *m_own, m_bound);
    if (!read)
        return read.status();
    if (!read.value())
        return Status::failure(u"Cannot read %1: %2"_s.arg(place.path, qt_error_string(ENOENT)));
    return std::move(*read.value());
}

WritePlace IniFile::ownPlace() const
{
    if (m_folder)
        return placeIn(*m_folder, QFileInfo(m_path).fileName());
    return placeForWriting(resolvePath(m_path));
}

Status IniFile::rewrite(const std::function<QByteArray(const QByteArray& old)>& change) const
{
    if (m_own) {
        const WritePlace place = ownPlace();
        const Expected<QByteArray> old = ownBytesToRewrite(place, m_bound, *m_own);
        if (!old)
            return old.status();
        return replaceOwnFile(place, change(*old), *m_own);
    }
    const QString path = resolvePath(m_path);
    const Expected<QByteArray> old = bytesToRewrite(path, m_bound);
    if (!old)
        return old.status();
    return writeFileBytes(path, change(*old));
}

Status IniFile::writeAll(const QList<IniEntry>& entries) const
{
    for (const IniEntry& entry : entries) {
        if (const Status refused = checkEntry(m_path, entry); !refused)
            return refused;
    }
    if (entries.isEmpty())
        return {};
    return rewrite([&entries](const QByteArray& old) {
        std::vector<RawLine> lines = splitRawLines(old);
        for (const IniEntry& entry : entries)
            applyEntry(lines, entry);
        return joinedLines(lines);
    });
}

namespace {

// What a walk over an INI file's lines does with the section a header opens.
enum class SectionStep
{
    Skip,  // its keys are not wanted
    Visit, // its key lines go to the visitor
    Stop,  // nothing after the header is wanted
};

// Walks the lines of an INI file's bytes once. onSection gets the name of every section header in
// file order; visit gets the key and value of every key line of a section it said Visit to, read
// with the rules of IniFile::read() (repeated keys too), and returns whether more of that section
// is wanted. The views are valid during the call only.
//
// The lines are those of the bytes: windows-1252 has one character per byte, and CR, LF, '[' and
// '=' are the same bytes in it as in ASCII. A line without '[' is no section header, and one
// without '=' no key, so only the lines holding one of them are decoded and looked at, and outside
// a wanted section only those holding '[': a file of millions of blank, comment or unwanted lines
// costs one scan of its bytes.
void walkIni(QByteArrayView all, const std::function<SectionStep(QStringView name)>& onSection,
             const std::function<bool(QStringView key, QStringView value)>& visit)
{
    NextByte bracket(all, '[');
    NextByte equals(all, '=');
    QString decoded;
    bool visiting = false;
    qsizetype pos = 0;
    while (pos < all.size()) {
        const qsizetype mark = visiting ? std::min(bracket.from(pos), equals.from(pos)) : bracket.from(pos);
        if (mark >= all.size())
            break;
        const RawSpan raw = lineAround(all, pos, mark);
        pos = raw.next;
        const QStringView line = decodeLine(all.sliced(raw.start, raw.length), decoded).trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const SectionStep step = onSection(line.mid(1, close < 0 ? -1 : close - 1).trimmed());
            if (step == SectionStep::Stop)
                return;
            visiting = step == SectionStep::Visit;
            continue;
        }
        const qsizetype at = visiting ? line.indexOf(u'=') : -1;
        if (at < 0 || line.startsWith(u';'))
            continue;
        const QStringView key = line.left(at).trimmed();
        if (!key.isEmpty())
            visiting = visit(key, line.mid(at + 1).trimmed().left(IniFile::MaxValueLength));
    }
}

} // namespace

Status IniFile::visitSection(const QString& section,
                             const std::function<void(QStringView key, QStringView value)>& visit) const
{
    const Expected<QByteArray> bytes = m_folder ? readInFolder() : readFileBytes(m_path, m_bound);
    if (!bytes)
        return bytes.status();
    bool found = false;
    walkIni(
        *bytes,
        [&](QStringView name) {
            if (found)
                return SectionStep::Stop;
            found = name.compare(section, Qt::CaseInsensitive) == 0;
            return found ? SectionStep::Visit : SectionStep::Skip;
        },
        [&](QStringView key, QStringView value) {
            visit(key, value);
            return true;
        });
    if (!found)
        return Status::failure(u"%1 holds no section [%2]"_s.arg(m_path, section));
    return {};
}

QList<std::optional<QString>> iniValuesIn(QByteArrayView bytes, const QList<IniKey>& keys)
{
    QList<std::optional<QString>> values(keys.size());
    // Only the first section of a name is read, as read() reads it.
    QSet<QString> seenSections; // case-folded
    qsizetype sectionsLeft = 0;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        bool repeated = false;
        for (qsizetype j = 0; j < i && !repeated; ++j)
            repeated = keys[j].section.compare(keys[i].section, Qt::CaseInsensitive) == 0;
        sectionsLeft += repeated ? 0 : 1;
    }
    QList<qsizetype> wanted; // the keys of the section being read that have no value yet
    walkIni(
        bytes,
        [&](QStringView name) {
            if (sectionsLeft == 0)
                return SectionStep::Stop;
            wanted.clear();
            if (const QString folded = name.toString().toCaseFolded(); !seenSections.contains(folded)) {
                seenSections.insert(folded);
                for (qsizetype i = 0; i < keys.size(); ++i) {
                    if (keys[i].section.compare(name, Qt::CaseInsensitive) == 0)
                        wanted << i;
                }
            }
            if (wanted.isEmpty())
                return SectionStep::Skip;
            --sectionsLeft;
            return SectionStep::Visit;
        },
        [&](QStringView key, QStringView value) {
            // The first value of a key wins, as in read(); a section whose keys are all found
            // has nothing more to give.
            for (qsizetype w = 0; w < wanted.size();) {
                const qsizetype i = wanted[w];
                // Letter case is folded character by character: names of other lengths differ.
                if (keys[i].key.size() == key.size() && keys[i].key.compare(key, Qt::CaseInsensitive) == 0) {
                    values[i] = value.toString();
                    wanted.remove(w);
                } else {
                    ++w;
                }
            }
            return !wanted.isEmpty();
        });
    return values;
}

Expected<QList<IniEntry>> IniFile::readSection(const QString& section) const
{
    QList<IniEntry> entries;
    QSet<QString> seen; // the keys read so far, in lower case
    const Status read = visitSection(section, [&](QStringView key, QStringView value) {
        QString lower = key.toString().toLower();
        if (seen.contains(lower))
            return;
        seen.insert(std::move(lower));
        entries.append({section, key.toString(), value.toString()});
    });
    if (!read)
        return read;
    return entries;
}

namespace {

// Why the section's entries cannot be written; ok when they can.
Status checkSection(const QString& path, const QString& section, const QList<IniEntry>& entries)
{
    if (const Status refused = checkEntry(path, {section, u"key"_s, QString()}); !refused)
        return refused;
    for (const IniEntry& entry : entries) {
        if (const Status refused = checkEntry(path, {section, entry.key, entry.value}); !refused)
            return refused;
    }
    return {};
}

} // namespace

Status IniFile::replaceSection(const QString& section, const QList<IniEntry>& entries) const
{
    if (const Status refused = checkSection(m_path, section, entries); !refused)
        return refused;
    return rewrite([&](const QByteArray& old) {
        std::vector<RawLine> lines = splitRawLines(old);
        const QByteArray crlf = "\r\n";
        const Location where = locate(lines, section, QString());
        std::vector<RawLine> block;
        for (const IniEntry& entry : entries)
            block.push_back(rawLine(encodeWindows1252(entry.key + u'=' + entry.value), crlf));
        if (where.section < 0) {
            if (!lines.empty() && lines.back().end.isEmpty())
                lines.back().end = crlf;
            lines.push_back(rawLine(encodeWindows1252(u'[' + section + u']'), crlf));
            lines.insert(lines.end(), block.begin(), block.end());
            return joinedLines(lines);
        }
        auto first = lines.begin() + (where.section + 1);
        auto next =
            std::find_if(first, lines.end(), [](const RawLine& line) { return isSectionHeader(line.trimmed); });
        if (next != lines.end())
            block.push_back(rawLine(QByteArray(), crlf)); // a blank line before the next section
        if (lines[std::size_t(where.section)].end.isEmpty())
            lines[std::size_t(where.section)].end = crlf;
        first = lines.erase(first, next);
        lines.insert(first, block.begin(), block.end());
        return joinedLines(lines);
    });
}

Status IniFile::replaceWithSection(const QString& section, const QList<IniEntry>& entries) const
{
    if (const Status refused = checkSection(m_path, section, entries); !refused)
        return refused;
    const QByteArray crlf = "\r\n";
    QByteArray out = encodeWindows1252(u'[' + section + u']') + crlf;
    for (const IniEntry& entry : entries)
        out += encodeWindows1252(entry.key + u'=' + entry.value) + crlf;
    return m_own ? replaceOwnFile(ownPlace(), out, *m_own) : writeFileBytes(resolvePath(m_path), out);
}

Expected<QString> readIniValue(const IniFile& file, const QString& section, const QString& key)
{
    const Expected<QString> value = file.read(section, key, IniFile::NotUsed);
    if (!value)
        return value;
    return iniValueOrEmpty(*value);
}

QString iniValueOrEmpty(const QString& value)
{
    if (value.isEmpty() || value.startsWith(IniFile::NotUsed))
        return {};
    return StripNull(value);
}

} // namespace qv
