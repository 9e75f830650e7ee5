/*
 * Reads and writes analysis files one value at a time, in the order a layout asks for them.
 * FieldReader opens a checked path, checks that the first value is the current version, and then
 * takes the next value on each call. FieldWriter starts its contents with the version line and
 * adds one value per line. Both keep only the first failure: every call after it does nothing, so
 * a layout can run all its fields and check the status once. An optional field may be missing only
 * at the end of the file: the reader stops quietly at end of file, and the writer refuses any
 * value written after a missing one.
 */
#include "AnalysisFields.h"

#include "common/files/Paths.h"
#include "common/TextFile.h"

#include <cmath>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// Integer is the signed 16-bit range and Long the qint32 range. The value is rounded first, so
// 32767.4 passes as Integer but 32767.5 rounds to 32768 and fails; NaN and infinities always fail.
bool inRange(double value, Width width)
{
    const double low = width == Width::Integer ? -32768.0 : double(std::numeric_limits<qint32>::min());
    const double high = width == Width::Integer ? 32767.0 : double(std::numeric_limits<qint32>::max());
    return std::isfinite(value) && std::round(value) >= low && std::round(value) <= high;
}

} // namespace

// For example, entryField("the columns", 3) gives "the columns, entry 3".
QString entryField(const QString& field, int index)
{
    return u"%1, entry %2"_s.arg(field).arg(index);
}

// An entry of 0, the default, names the whole field, since entries count from 1.
QString FieldName::text() const
{
    return entry > 0 ? entryField(field, entry) : field;
}

// ---------------------------------------------------------------- reading

FieldReader::FieldReader(qv::ListReader reader, QString path)
    : m_reader(std::move(reader)), m_path(std::move(path))
{
}

FileResult<FieldReader> FieldReader::open(const FileResult<QString>& path)
{
    // A path the name rule refused keeps its own status and message.
    if (!path)
        return path.status();
    // A file that cannot be read is an error here, while one that is not there is an empty
    // optional, so the two get different faults.
    qv::Expected<std::optional<qv::ListReader>> read = qv::ListReader::openIfThere(*path, qv::AnalysisFileBound);
    if (!read)
        return FileStatus::failure(FileFault::Unreadable, read.error());
    if (!read.value())
        return FileStatus::failure(FileFault::Missing, u"%1 cannot be found."_s.arg(*path));
    FieldReader reader(std::move(*read.value()), *path);
    // An empty file, or a first value that is no number, is not of this version either.
    const qv::Expected<double> version = reader.m_reader.nextNumber();
    // The version is compared as a double, so any other number, fractional ones included, is
    // OtherVersion.
    if (!version || *version != CurrentAnalysisFileVersion)
        return FileStatus::failure(FileFault::OtherVersion, OlderVersionMessage);
    return reader;
}

// Only the first failure is kept, so the message points to where reading first went wrong.
void FieldReader::fail(FileFault fault, const QString& message)
{
    if (!failed())
        m_status = FileStatus::failure(fault, message);
}

// Returns true when the caller must not read: after a failure, or at end of file. At the end only
// a Required field fails with CutShort; an AtEnd field is just absent and the status stays as it
// was.
bool FieldReader::absent(Guard guard, const FieldName& field)
{
    if (failed())
        return true;
    if (!m_reader.atEnd())
        return false;
    if (guard == Guard::Required)
        fail(
            FileFault::CutShort,
            u"%1 is cut short: it ends at line %2, before %3."_s.arg(m_path).arg(m_reader.line()).arg(field.text()));
    return true;
}

// The value is read as Required. On any failure the value keeps what it held, and the status
// returned may come from an earlier field.
FileStatus FieldReader::number(int& value, Width width, const FieldName& field)
{
    std::optional<int> read;
    number(read, width, field, Guard::Required);
    if (read)
        value = *read;
    return m_status;
}

void FieldReader::number(std::optional<int>& value, Width width, const FieldName& field, Guard guard)
{
    // The reset means that after an absence or failure the caller sees no value, not one left from
    // an earlier read.
    value.reset();
    if (absent(guard, field))
        return;
    const qv::Expected<double> read = m_reader.nextNumber();
    if (!read)
        return fail(FileFault::Unreadable, u"%1: %2 (%3)"_s.arg(m_path, read.error(), field.text()));
    // A number outside the width is refused, not clipped: 40000 read into an Integer field fails
    // and the line is named.
    if (!inRange(*read, width))
        return fail(FileFault::Unreadable, u"%1, line %2: %3 is out of range for %4"_s.arg(m_path)
                                               .arg(m_reader.line())
                                               .arg(*read)
                                               .arg(field.text()));
    // This is the same rounding that inRange checked, so the stored int is the value that passed.
    value = int(std::round(*read));
}

void FieldReader::text(QString& value, const FieldName& field)
{
    std::optional<QString> read;
    text(read, field, Guard::Required);
    if (read)
        value = *read;
}

void FieldReader::text(std::optional<QString>& value, const FieldName& field, Guard guard)
{
    value.reset();
    if (absent(guard, field))
        return;
    const qv::Expected<QString> read = m_reader.nextText();
    if (!read)
        return fail(FileFault::Unreadable, u"%1: %2 (%3)"_s.arg(m_path, read.error(), field.text()));
    value = *read;
}

// A failed read returns before the choice test. The match is exact and case-sensitive.
void FieldReader::choice(QString& value, const QStringList& choices, const FieldName& field)
{
    QString read;
    text(read, field);
    if (failed())
        return;
    if (!choices.contains(read))
        return fail(FileFault::Unreadable, u"%1, line %2: \"%3\" is none of %4 for %5"_s.arg(m_path)
                                               .arg(m_reader.line())
                                               .arg(read, choices.join(u", "_s), field.text()));
    value = read;
}

// Only main tabs 0 to 3 have a sub-tab value in the file. For any other tab the sub-tab is -1.
void FieldReader::kind(AnalysisKind& kind)
{
    number(kind.ReportTab, Width::Integer, u"the analysis kind"_s);
    kind.ReportSubTab = -1;
    if (kind.ReportTab >= 0 && kind.ReportTab <= 3)
        number(kind.ReportSubTab, Width::Integer, u"the analysis kind"_s);
}

// A count of 0 or less reads nothing and is not an error. Reading stops at the first failure, and
// the texts read before it stay in values.
void FieldReader::texts(QStringList& values, const QString& field)
{
    values.clear();
    int count = 0;
    number(count, Width::Integer, QString(u"the count of "_s + field));
    for (int i = 0; i < count && !failed(); ++i) {
        QString value;
        text(value, {field, i + 1});
        if (!failed())
            values.append(value);
    }
}

// As with texts, a failure stops the loop and the flags read before it are kept.
void FieldReader::flags(QList<int>& values, const QString& field)
{
    values.clear();
    int count = 0;
    number(count, Width::Integer, QString(u"the count of "_s + field));
    for (int i = 0; i < count && !failed(); ++i) {
        int flag = 0;
        number(flag, Width::Integer, {field, i + 1});
        if (!failed())
            values.append(flag);
    }
}

// Every value here is AtEnd. A file that ends before the count leaves both the count and the
// values empty. If the file ends inside the list, reading stops with no failure: a count of 5
// followed by 3 flags gives 3 values.
void FieldReader::flags(std::optional<int>& count, QList<int>& values, const QString& field)
{
    values.clear();
    number(count, Width::Integer, QString(u"the count of "_s + field), Guard::AtEnd);
    for (int i = 0; count && i < *count; ++i) {
        std::optional<int> flag;
        number(flag, Width::Integer, {field, i + 1}, Guard::AtEnd);
        if (!flag)
            return;
        values.append(*flag);
    }
}

// ---------------------------------------------------------------- writing

FieldWriter::FieldWriter(QString fileName) : m_fileName(std::move(fileName))
{
    // The version line always comes first, which is what FieldReader::open checks.
    m_writer.number(CurrentAnalysisFileVersion).endLine();
}

void FieldWriter::fail(FileFault fault, const QString& message)
{
    if (m_status.ok())
        m_status = FileStatus::failure(fault, message);
}

// After an optional field was missing, the file has to end there. A later value is refused because
// the reader would take it in place of the missing one.
bool FieldWriter::writable(const QString& field)
{
    if (!m_status.ok())
        return false;
    if (!m_endedAt.isEmpty()) {
        fail(FileFault::BadValue, u"%1 cannot follow the missing %2."_s.arg(field, m_endedAt));
        return false;
    }
    return true;
}

FileStatus FieldWriter::save(const QString& path, const qv::SiteDatabases& site) const
{
    // If any value was refused, nothing is written, so an existing file is never replaced by a
    // partial one.
    if (!m_status.ok())
        return m_status;
    // A file the manager would refuse to read back is not written: windows-1252 holds a character
    // a byte, and the last line ends with CR LF.
    if (const qint64 size = m_writer.contents().size() + 2; size > qv::AnalysisFileBound.bytes)
        return FileStatus::failure(FileFault::WriteFailed,
                                   u"Cannot save %1: it would hold %2, more than the %3 %4 may hold here."_s.arg(
                                       path, qv::fileSizeText(size), qv::fileSizeText(qv::AnalysisFileBound.bytes),
                                       qv::AnalysisFileBound.what));
    const qv::Status saved = m_writer.save(path, site);
    if (!saved)
        return FileStatus::failure(FileFault::WriteFailed, saved.error());
    return {};
}

// The range check matches the one used in reading, so every number written reads back.
void FieldWriter::number(const int& value, Width width, const QString& field)
{
    if (!writable(field))
        return;
    if (!inRange(value, width))
        return fail(FileFault::BadValue, u"%1 is out of range: %2"_s.arg(field).arg(value));
    m_writer.number(value).endLine();
}

// A missing Required value is a failure. A missing AtEnd value writes nothing and records the
// first such field in m_endedAt, and writable() then refuses every later field.
void FieldWriter::number(const std::optional<int>& value, Width width, const QString& field, Guard guard)
{
    if (value)
        return number(*value, width, field);
    if (guard == Guard::Required)
        return fail(FileFault::BadValue, u"%1 has no value."_s.arg(field));
    if (m_endedAt.isEmpty())
        m_endedAt = field;
}

void FieldWriter::choice(const QString& value, const QStringList& choices, const QString& field)
{
    // If the value is refused here, the call to text below writes nothing, because writable then
    // fails.
    if (writable(field) && !choices.contains(value))
        return fail(FileFault::BadValue,
                    u"%1 cannot be saved: \"%2\" is none of %3."_s.arg(field, value, choices.join(u", "_s)));
    text(value, field);
}

void FieldWriter::text(const QString& value, const QString& field)
{
    if (!writable(field))
        return;
    // A text holding a double quote, CR, LF or a character outside windows-1252 is refused with
    // BadText; it is never written in altered form.
    if (value.contains(u'"') || value.contains(u'\r') || value.contains(u'\n'))
        return fail(
            FileFault::BadText,
            u"%1 cannot be saved: it holds a double quote or a line break (\"%2\")."_s.arg(field, value));
    if (const qsizetype at = qv::firstNotWindows1252(value); at >= 0)
        return fail(FileFault::BadText,
                    u"%1 cannot be saved: it holds the character %2, which %3 cannot hold (\"%4\")."_s.arg(
                        field, qv::describeCharacter(value, at), m_fileName, value));
    m_writer.text(value).endLine();
}

void FieldWriter::text(const std::optional<QString>& value, const QString& field, Guard guard)
{
    if (value)
        return text(*value, field);
    if (guard == Guard::Required)
        return fail(FileFault::BadValue, u"%1 has no value."_s.arg(field));
    if (m_endedAt.isEmpty())
        m_endedAt = field;
}

void FieldWriter::kind(const AnalysisKind& kind)
{
    if (!writable(u"the analysis kind"_s))
        return;
    // Both numbers go on one line, and the sub-tab is written even when it is -1.
    m_writer.number(kind.ReportTab).number(kind.ReportSubTab).endLine();
}

void FieldWriter::texts(const QStringList& values, const QString& field)
{
    // The count is written as an Integer, so a list of more than 32767 entries fails at its count,
    // and none of its entries are written.
    number(int(values.size()), Width::Integer, u"the count of "_s + field);
    for (int i = 0; i < values.size(); ++i)
        text(values.at(i), entryField(field, i + 1));
}

void FieldWriter::flags(const QList<int>& values, const QString& field)
{
    number(int(values.size()), Width::Integer, u"the count of "_s + field);
    for (int i = 0; i < values.size(); ++i)
        number(values.at(i), Width::Integer, entryField(field, i + 1));
}

void FieldWriter::flags(const std::optional<int>& count, const QList<int>& values, const QString& field)
{
    // A count smaller than the list is refused before anything is written. A larger count writes
    // the flags that are present and then ends the file: a count of 4 with two flags writes the
    // count and two flags, which the reader takes back as exactly those two.
    if (count && values.size() > *count)
        return fail(FileFault::BadValue, u"%1 holds more entries than its count."_s.arg(field));
    number(count, Width::Integer, u"the count of "_s + field, Guard::AtEnd);
    for (int i = 0; count && i < *count; ++i)
        number(i < values.size() ? std::optional<int>(values.at(i)) : std::nullopt, Width::Integer,
               entryField(field, i + 1), Guard::AtEnd);
}

} // namespace pellaxis
