#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tessaron {

// What a job found that its user is told beyond the status line, gathered once by the job's result
// (JobResult::findings) and told by every door to the job: Tessaron's closing box and the
// command-line loader (tools/LoadNetwork.cpp) both make their words with TellFindings, so that the
// loader says all the box says.

// One finding: its heading ("7 day(s) could not be loaded into the history database:") and what it
// names, one a line (none for a finding that is its heading alone).
struct JobFinding
{
    QString heading;
    QStringList lines;   // the first of them only when total is more (the first lines passed over)
    qsizetype total = 0; // how many it names in all
};

struct JobFindings
{
    QList<JobFinding> findings; // in the order they are told
    // Another component's words on the failures (the database engine's on a damaged file, on a full
    // disk), where the findings give the system's reason instead; the box shows them in its details.
    QStringList details;

    bool isEmpty() const { return findings.isEmpty() && details.isEmpty(); }
};

// The door that tells the findings.
enum class FindingsDoor
{
    ClosingBox,  // the window's box: lines broken by CR, the first five of each finding and how many more
    CommandLine, // the loader's output: lines broken by LF, every line, the details after the findings
};

struct FindingsWords
{
    QString text;    // each finding its heading and its lines; an empty line between two findings
    QString details; // the box's details; empty for the command line, whose text ends with them
};

// How the door tells the findings.
FindingsWords TellFindings(const JobFindings& found, FindingsDoor door);

// A finding of the first lines of a list of total (lines.size() when -1), told under heading.
JobFinding ListFinding(const QString& heading, const QStringList& lines, qsizetype total = -1);

} // namespace tessaron
