/*
 * Turns the findings a job gathered into the words a door shows. TellFindings makes one paragraph
 * per finding, its heading followed by its lines, and says how many it names beyond those listed.
 * The box lists at most five lines of a finding and keeps the details apart, while the command
 * line lists every line and ends its text with the details.
 */
#include "JobFindings.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tessaron {

namespace {

// The lines of each finding the closing box lists before it says how many more there are.
constexpr qsizetype BoxListsFirst = 5;

} // namespace

JobFinding ListFinding(const QString& heading, const QStringList& lines, qsizetype total)
{
    return {heading, lines, total < 0 ? lines.size() : total};
}

FindingsWords TellFindings(const JobFindings& found, FindingsDoor door)
{
    const bool box = door == FindingsDoor::ClosingBox;
    const QString lineBreak = box ? QString(QChar(13)) : u"\n"_s;
    QStringList paragraphs;
    for (const JobFinding& finding : found.findings) {
        QString text = finding.heading;
        // A finding of 12 lines with total 12 lists 5 in the box and adds "... and 7 more."; on
        // the command line it lists all 12 and adds nothing.
        const qsizetype listed = box ? std::min(finding.lines.size(), BoxListsFirst) : finding.lines.size();
        for (qsizetype line = 0; line < listed; ++line)
            text += lineBreak + finding.lines[line];
        if (finding.total > listed)
            text += lineBreak + u"... and %1 more."_s.arg(finding.total - listed);
        paragraphs << text;
    }
    FindingsWords words;
    if (box) {
        words.details = found.details.join(u'\n');
    } else if (!found.details.isEmpty()) {
        paragraphs << u"Details:"_s + lineBreak + found.details.join(lineBreak);
    }
    words.text = paragraphs.join(lineBreak + lineBreak);
    return words;
}

} // namespace tessaron
