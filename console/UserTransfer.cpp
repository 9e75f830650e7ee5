#include "UserTransfer.h"

#include "common/files/FileReplacement.h"
#include "common/ListInput.h"
#include "common/TextFile.h"
#include "common/UserDatabase.h"

#include <QLocale>
#include <QStringEncoder>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace corvanta {

const QStringList& exportColumns()
{
    static const QStringList columns = {
        u"Last_Name"_s,     u"Middle_Init"_s,   u"First_Name"_s,   u"Sub_Dir"_s,     u"User_Id"_s,
        u"Location_Id"_s,   u"Department_Id"_s, u"Position_Id"_s,  u"LastRunDate"_s, u"SystemVer"_s,
        u"NetLoggingOff"_s, u"MachineId"_s,     u"ComputerName"_s,
    };
    return columns;
}

QString exportLine(const QStringList& values)
{
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += u", "_s;
        line += u'"' + values[i] + u'"';
    }
    return line;
}

qv::Expected<int> exportUsers(const QString& masterDbPath, const QString& targetPath,
                              const ExportProgress& progress)
{
    auto users = qv::UserDatabase::open(masterDbPath, qv::Database::Access::ReadOnly);
    if (!users)
        return qv::Expected<int>::failure(users.error());
    // A database that was never upgraded lacks the later columns: they export as empty values.
    auto values = users.value().columnValues(exportColumns());
    if (!values)
        return qv::Expected<int>::failure(values.error());
    const QList<QStringList>& rows = values.value();

    QStringList lines{exportLine(exportColumns())};
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        lines.append(exportLine(rows[i]));
        if (progress)
            progress(i + 1, total);
    }
    if (qv::Status written = qv::writeTextLines(targetPath, lines); !written)
        return qv::Expected<int>::failure(written.error());
    return total;
}

QString noFreeSlotStatus()
{
    // Made once: once the slots run out, every record left gets this status.
    static const QString status = FailedPrefix + u"no free user slot was left for this user"_s;
    return status;
}

namespace {

// Reads the next record; nullopt at the end of the input. A record that cannot be read whole
// (the input ends inside it, or a quote is left open) comes back with `problem` set.
std::optional<ImportRecord> readRecord(qv::ListReader& reader, QString& problem)
{
    problem.clear();
    if (reader.atEnd())
        return std::nullopt;
    ImportRecord record;
    int fieldsRead = 0;
    for (QString* field : {&record.lastName, &record.firstName, &record.middleInit, &record.userId}) {
        auto text = reader.nextText();
        if (!text) {
            problem = u"the record is incomplete (%1 of 4 fields): %2"_s.arg(fieldsRead).arg(text.error());
            break;
        }
        *field = std::move(text).value();
        ++fieldsRead;
    }
    return record;
}

int fieldSize(const QString& name)
{
    for (const qv::FieldDef& field : qv::userCoreFields())
        if (field.name == name)
            return field.size;
    return 0;
}

// The slot with the record's trimmed, non-empty values stored over its own; or the reason why
// the record cannot go into it.
qv::Expected<qv::UserRecord> fillSlot(qv::UserRecord slot, const ImportRecord& record)
{
    const QString lastName = record.lastName.trimmed();
    if (lastName.isEmpty())
        return qv::Expected<qv::UserRecord>::failure(u"the record has no last name"_s);
    struct Target
    {
        QString field;
        QString shown; // the field as the report's reader knows it
        QString value;
        QString* slotValue;
    };
    const Target targets[] = {
        {u"Last_Name"_s, u"last name"_s, lastName, &slot.lastName},
        {u"First_Name"_s, u"first name"_s, record.firstName.trimmed(), &slot.firstName},
        {u"Middle_Init"_s, u"middle initial"_s, record.middleInit.trimmed(), &slot.middleInit},
        {u"User_Id"_s, u"user id"_s, record.userId.trimmed(), &slot.userId},
    };
    for (const Target& target : targets) {
        if (target.value.isEmpty())
            continue;
        const int size = fieldSize(target.field);
        if (size > 0 && target.value.size() > size)
            return qv::Expected<qv::UserRecord>::failure(
                u"%1 '%2' is longer than %3 %4"_s.arg(target.shown, target.value)
                    .arg(size)
                    .arg(size == 1 ? u"character"_s : u"characters"_s));
        *target.slotValue = target.value;
    }
    return slot;
}

// Stores the record in the first of the free slots from nextSlot on that is still free, passing
// over the slots taken on another workstation since they were read; returns the record's status.
QString storeInFreeSlot(qv::UserDatabase& users, const QList<qv::UserRecord>& slots, qsizetype& nextSlot,
                        const ImportRecord& record, qv::UserRecord& storedAs)
{
    for (; nextSlot < slots.size(); ++nextSlot) {
        auto filled = fillSlot(slots[nextSlot], record);
        if (!filled)
            return FailedPrefix + filled.error();
        const qv::DbStatus stored = users.fillFreeSlot(filled.value());
        if (stored) {
            ++nextSlot;
            storedAs = std::move(filled).value();
            return ImportedStatus;
        }
        if (stored.kind() != qv::DbErrorKind::RowChanged)
            return FailedPrefix + (stored.isDuplicateKey()
                                       ? u"the user id '%1' is held by another user"_s.arg(filled->userId)
                                       : stored.error());
    }
    return noFreeSlotStatus();
}

// The import's report lines, each appended to the report before the next record is read; the line
// of a record stored is on the disk before the import goes on. When a line cannot be appended, the
// report keeps the lines before it, whole, and nothing more is written.
class ReportAppender
{
public:
    explicit ReportAppender(qv::FileAppender file) : m_file(std::move(file)) {}

    // Appends a record's line: its status and its values as read, each in double quotes, separated
    // by commas. The list input ends a quoted field at the next double quote (doubling one is no
    // escape there), so the status, which quotes values in single quotes, holds none: one that
    // came with a value is written as a single quote. storedAs is the slot a stored record went
    // into, null for a record that changed nothing. False when the report could not take it.
    bool add(const QString& status, const ImportRecord& record, const qv::UserRecord* storedAs)
    {
        if (!m_error.isEmpty())
            return false;
        m_line.truncate(0); // keeps its capacity for the next line
        m_line += '"';
        put(status.contains(u'"') ? QString(status).replace(u'"', u'\'') : status);
        for (const QString* value : {&record.lastName, &record.firstName, &record.middleInit, &record.userId}) {
            m_line += "\",\"";
            put(*value);
        }
        m_line += "\"\r\n";
        m_unsynced.append({m_file.length() + m_line.size(), storedAs ? std::optional(*storedAs) : std::nullopt});
        return append(m_line, storedAs != nullptr);
    }

    // Appends the empty line that ends the report; false when it could not be appended.
    bool finish()
    {
        if (!m_error.isEmpty())
            return false;
        return append("\r\n", true);
    }

    // How many records' lines are in the report.
    int linesWritten() const { return m_written; }
    // The records stored whose lines are not in the report (the report could not take them).
    const QList<qv::UserRecord>& storedUnreported() const { return m_storedUnreported; }
    // Why the report could not take its lines; empty while it could.
    const QString& error() const { return m_error; }

private:
    // Adds text in windows-1252, as appendTextLines writes it.
    void put(QStringView text)
    {
        // Most values are plain ASCII, one byte a character in every code page: copied as they
        // stand, they cost a small part of what the code page's encoder costs value by value.
        const qsizetype at = m_line.size();
        m_line.resize(at + text.size());
        char* out = m_line.data() + at;
        char16_t seen = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            seen |= text[i].unicode();
            out[i] = char(text[i].unicode());
        }
        if (seen >= 0x80) {
            m_line.truncate(at);
            m_line += m_encoder.encode(text);
        }
    }

    // The lines appended since the last sync are counted once they are on the disk, or, when the
    // append fails, as far as the file was cut back: a line past that is not in the report.
    bool append(QByteArrayView bytes, bool sync)
    {
        const qv::Status written = m_file.append(bytes, sync);
        if (written && !sync)
            return true;
        const qint64 kept = m_file.length();
        for (const Line& line : std::as_const(m_unsynced)) {
            if (line.end <= kept)
                ++m_written;
            else if (line.stored)
                m_storedUnreported.append(*line.stored);
        }
        m_unsynced.clear();
        if (!written)
            m_error = written.error();
        return written.ok();
    }

    struct Line
    {
        qint64 end; // where the line ends in the report
        std::optional<qv::UserRecord> stored;
    };
    qv::FileAppender m_file;
    QByteArray m_line;
    QList<Line> m_unsynced; // the lines appended since the last sync
    int m_written = 0;
    QList<qv::UserRecord> m_storedUnreported;
    QStringEncoder m_encoder{"windows-1252", QStringConverter::Flag::Stateless};
    QString m_error;
};

} // namespace

qv::Expected<ImportSummary> importUsers(const QString& masterDbPath, const QString& inputPath,
                                        const QString& reportPath, const QDateTime& now, const ImportStep& step)
{
    using Result = qv::Expected<ImportSummary>;
    auto reader = qv::ListReader::open(inputPath, qv::ListFileBound);
    if (!reader)
        return Result::failure(u"The file %1 could not be read: %2"_s.arg(inputPath, reader.error()));
    auto users = qv::UserDatabase::open(masterDbPath);
    if (!users)
        return Result::failure(u"The user database could not be opened: %1"_s.arg(users.error()));
    auto slots = users.value().freeSlots();
    if (!slots)
        return Result::failure(u"The free user slots could not be read: %1"_s.arg(slots.error()));

    const QStringList heading = {
        QString(48, u'-'),
        u"Import of: "_s + inputPath + u" , Date: "_s + QLocale::system().toString(now, QLocale::ShortFormat),
    };
    // The heading goes in before any slot is filled, so that a report that cannot be written
    // stops the import before it starts.
    auto file = qv::FileAppender::open(reportPath);
    const qv::Status opened = file ? file.value().append(qv::textLinesBytes(heading), true) : file.status();
    if (!opened)
        return Result::failure(u"The report %1 could not be written: %2"_s.arg(reportPath, opened.error()));

    ImportSummary summary;
    ReportAppender report(std::move(file).value());
    qsizetype nextSlot = 0;
    QString problem;
    bool reported = true;
    while (auto record = readRecord(reader.value(), problem)) {
        qv::UserRecord storedAs;
        const QString status = problem.isEmpty()
                                   ? storeInFreeSlot(users.value(), slots.value(), nextSlot, *record, storedAs)
                                   : FailedPrefix + problem;
        const bool stored = status.startsWith(u' ');
        if (stored)
            ++summary.imported;
        else
            ++summary.failed;
        reported = report.add(status, *record, stored ? &storedAs : nullptr);
        if (step)
            step(summary.handled(), reader.value().percentRead());
        if (!reported || !problem.isEmpty())
            break; // no record goes in without its line; the rest of the input cannot be told apart
    }
    summary.readToEnd = reported;
    if (reported)
        report.finish();
    summary.reported = report.linesWritten();
    summary.storedUnreported = report.storedUnreported();
    summary.reportError = report.error();
    return summary;
}

QString UserTransferTexts::exportTitle(const qv::Language& language)
{
    return language.text(210, u"Select a File To Export To"_s);
}

QString UserTransferTexts::fileFilter(const qv::Language& language)
{
    return language.text(211, u"Comma-Delimited Files"_s) + u" (*.prn)"_s;
}

QString UserTransferTexts::exporting(const qv::Language& language)
{
    return language.text(212, u"Exporting user list..."_s);
}

QString UserTransferTexts::exportSaved(const qv::Language& language)
{
    return language.text(179, u"User file saved."_s);
}

QString UserTransferTexts::importTitle(const qv::Language& language)
{
    return language.text(213, u"Select a File To Import"_s);
}

QString UserTransferTexts::importExplanation(const qv::Language& language)
{
    const QString paragraph = u"\r\r"_s;
    return language.text(65, u"You can load lists of users created from other systems."_s) + paragraph +
           language.text(66,
                         u"The input file format must be a comma-delimited text file, all fields enclosed in "
                         "quotation marks, one employee per line and data fields in this order:"_s) +
           paragraph + QString(11, u' ') +
           language.text(67, u"Last_Name, First_Name, Middle_Initial, User_Id"_s) + paragraph +
           language.text(68, u"Existing users will not be overwritten: only free user slots are filled with "
                             "data from the input file."_s) +
           u"  "_s + language.text(69, u"Click 'OK' to continue and select the input file."_s);
}

QString UserTransferTexts::importing()
{
    return u"Importing user file..."_s;
}

QString UserTransferTexts::importDone(const ImportSummary& summary, const QString& reportPath)
{
    if (!summary.hasErrors())
        return u"All records were imported without error."_s;
    if (!summary.reportError.isEmpty()) {
        const QString named = summary.reported == 0 ? u"names none of them"_s
                              : summary.reported == summary.handled()
                                  ? u"names all of them"_s
                                  : u"names the first %1 of them"_s.arg(summary.reported);
        QString text = (summary.readToEnd ? u"The import read all %1 records (%2 imported), but the report could "
                                            u"not be finished: %3"_s
                                          : u"The import stopped after %1 records (%2 imported), because the "
                                            u"report could not be written: %3"_s)
                           .arg(summary.handled())
                           .arg(summary.imported)
                           .arg(summary.reportError) +
                       u"\r\r"_s + u"The report %1 %2."_s.arg(reportPath, named);
        // Every record stored is named: those the report could not take, here.
        if (!summary.storedUnreported.isEmpty()) {
            text += u"\r\r"_s + u"Stored, but not in the report:"_s;
            for (const qv::UserRecord& user : summary.storedUnreported)
                text += u"\r"_s + u"%1, %2 %3 (user id %4) in %5"_s.arg(user.lastName, user.firstName,
                                                                      user.middleInit, user.userId, user.subDir)
                                      .simplified();
        }
        return text;
    }
    return u"Errors were encountered in the import operation."_s + u"\r\r"_s +
           u"Details of the import operation can be found in the file: "_s + reportPath;
}

} // namespace corvanta
