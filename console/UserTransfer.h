#pragma once

#include "common/Language.h"
#include "common/Result.h"
#include "common/UserDatabase.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace corvanta {

// The export file's proposed name and the import's report in the program folder.
inline const QString DefaultExportFileName = QStringLiteral("QVUSERS.PRN");
inline const QString ImportReportFileName = QStringLiteral("ImportResults.Txt");

// The thirteen columns of Users in table order, as the export writes them.
const QStringList& exportColumns();

// One line of the export file: every value in double quotes, separated by a comma and a blank;
// a double quote inside a value is written as it stands.
QString exportLine(const QStringList& values);

// Called after each exported row with the rows written so far and the row count.
using ExportProgress = std::function<void(int done, int total)>;

// Writes every row of Users of the user database at masterDbPath, in stored order, to
// targetPath (replaced whole): the header line, then one value line per row. Returns the number
// of rows (the console's UserSlotCount). Fails, writing nothing, when the database cannot be
// read or the file cannot be written.
qv::Expected<int> exportUsers(const QString& masterDbPath, const QString& targetPath,
                              const ExportProgress& progress = {});

// The status texts of the import's report lines. A status that does not begin with a blank
// is an error.
inline const QString ImportedStatus = QStringLiteral("   Imported");
inline const QString FailedPrefix = QStringLiteral("-> Failed: ");
QString noFreeSlotStatus();

// One record of an import file as it was read, before trimming.
struct ImportRecord
{
    QString lastName;
    QString firstName;
    QString middleInit;
    QString userId;
};

struct ImportSummary
{
    int imported = 0;
    int failed = 0;
    // The records whose lines are in the report.
    int reported = 0;
    // Set when a line could not be appended to the report: the import stopped there.
    QString reportError;
    // Whether the input was read to its end (a report that could not take its last, empty line).
    bool readToEnd = false;
    // The records stored whose lines the report could not take, as stored (their slots).
    QList<qv::UserRecord> storedUnreported;

    int handled() const { return imported + failed; }
    bool hasErrors() const { return failed > 0 || !reportError.isEmpty(); }
};

// Called after each record of an import was stored or refused, with the records handled so far
// and how much of the input has been read (whole percent).
using ImportStep = std::function<void(int handled, int percentRead)>;

// Reads the import file at inputPath (four fields a record: last name, first name, middle
// initial, user id) and stores each record in the next free slot of the user database at
// masterDbPath, in Sub_Dir order. A slot is filled only while it is still free: one taken on
// another workstation since the free slots were read keeps its user, and the record goes into
// the next free slot. A record that fails (no free slot, a user id another row holds, a value
// longer than its field, no last name, a record cut short at the end of the file) leaves its
// slot as it was, and the slot stays the next one to fill. Every record is reported in
// reportPath, which is appended to and opened by a hyphen line and the "Import of: " line
// stamped with `now`: a line a record of its status and its values as read, each in double
// quotes, separated by commas, and an empty line at the end. Each line goes in before the next
// record is read, a stored record's line on the disk (synced), so an import cut short leaves a
// report naming, in order, every record stored. When a line cannot be appended the import stops
// there: the report keeps the lines before it, whole, reportError says why and storedUnreported
// names the records stored that it does not. Fails before changing anything when the input file,
// the report or the user database cannot be opened.
qv::Expected<ImportSummary> importUsers(const QString& masterDbPath, const QString& inputPath,
                                        const QString& reportPath, const QDateTime& now,
                                        const ImportStep& step = {});

// The texts of the two commands, in the given language (English when none is set). The parts
// of a message are joined by carriage returns.
struct UserTransferTexts
{
    static QString exportTitle(const qv::Language& language);
    static QString fileFilter(const qv::Language& language);
    static QString exporting(const qv::Language& language);
    static QString exportSaved(const qv::Language& language);
    static QString importTitle(const qv::Language& language);
    static QString importExplanation(const qv::Language& language);
    // The wait window's text while an import runs.
    static QString importing();
    static QString importDone(const ImportSummary& summary, const QString& reportPath);
};

} // namespace corvanta
