/*
 * Turns the window's settings into the lines of the settings file, and reads back the few values
 * the window restores. settingsLines fixes the order of the lines. ReadSettings walks that same
 * order with a cursor and skips the lines it does not restore, so a change to one order must be
 * matched in the other.
 */
#include "SettingsFile.h"

#include "common/Strings.h"
#include "common/files/Paths.h"
#include "common/TextFile.h"

using namespace Qt::StringLiterals;

namespace vexlor {

namespace {

QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// Reads the file's values one line at a time.
class SettingsReader
{
public:
    explicit SettingsReader(QStringList lines) : m_lines(std::move(lines)) {}

    // Moves past the line even when it does not parse, so one bad value leaves every later value
    // at its place; past the last line it gives nothing.
    std::optional<int> number()
    {
        if (m_next >= m_lines.size())
            return std::nullopt;
        bool ok = false;
        const int value = m_lines.at(m_next++).trimmed().toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    }
    void skip(qsizetype count = 1) { m_next += count; }

private:
    QStringList m_lines;
    qsizetype m_next = 0;
};

} // namespace

QStringList settingsLines(const VerifierSettings& settings)
{
    QStringList lines{u"1"_s, quoted(settings.logFolder)};
    // The top row and then the selected row of each hour list, "from" before "to": these are the
    // four values ReadSettings reads after the folder line.
    for (const ListPosition& hours : {settings.from, settings.to})
        lines << QString::number(hours.top) << QString::number(hours.selected);
    lines << QString::number(settings.selectedDays.size());
    for (const QString& day : settings.selectedDays)
        lines << quoted(day);
    for (const ListPosition& list : settings.dayLists)
        lines << QString::number(list.top) << QString::number(list.selected);
    lines << QString::number(settings.lastCriteriaTab);
    return lines;
}

qv::Status WriteSettings(const QString& path, const VerifierSettings& settings)
{
    return qv::writeTextLines(path, settingsLines(settings));
}

RestoredSettings ReadSettings(const QString& path)
{
    RestoredSettings restored;
    const auto lines = qv::readTextLinesIfThere(qv::resolvePath(path), qv::SettingsBound);
    if (!lines) {
        restored.unread = qv::thenSentence(lines.error(), u"The window keeps its own choices."_s);
        return restored;
    }
    // An empty line list means there is no file: nothing is restored and no reason is given.
    if (!lines.value())
        return restored;
    SettingsReader reader(*lines.value());
    // A first line other than 1, or one that cannot be read, stops the read with nothing restored.
    if (reader.number() != 1)
        return restored;
    reader.skip(); // the log folder: the window lists the current user's
    restored.fromTop = reader.number();
    restored.fromSelected = reader.number();
    restored.toTop = reader.number();
    restored.toSelected = reader.number();
    // The selected days and the day lists' positions are not restored: the lists are filled anew.
    const std::optional<int> days = reader.number();
    // A negative or unreadable count skips no day lines. With a count of 3 the three quoted days
    // are skipped, and then the six lines holding the three day lists' top and selected rows,
    // which brings the cursor to the tab.
    reader.skip(std::max(0, days.value_or(0)));
    reader.skip(6);
    restored.lastCriteriaTab = reader.number();
    return restored;
}

} // namespace vexlor
