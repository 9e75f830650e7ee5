/*
 * Reads and writes the builder's small list files: the job settings, the update stamp, the key
 * code limit and the list of networks to merge. Every reader goes through qv::ListReader.
 * openSettingsFile separates a missing file (nullopt on ENOENT) from one that exists but cannot be
 * opened (an error). A settings file of the wrong format, or one cut short, reads as "no
 * settings". A network list that ends inside a record is an error.
 */
#include "BuilderFiles.h"

#include "common/Dates.h"
#include "common/ListInput.h"
#include "common/Numbers.h"
#include "common/files/FolderWalk.h"
#include "common/files/Paths.h"

#include <cerrno>

using namespace Qt::StringLiterals;

namespace tessaron {

namespace {

// Written as the first number of Tessaron.SET. ReadJobSettings ignores a file that starts with any
// other number.
constexpr int JobSettingsFormat = 2;

// An option index read from the settings file, or the fallback when it names no button.
int optionIndex(double value, int buttons, int fallback)
{
    // When toInt16 rejects the value, or the index lies outside 0 to buttons - 1, the fallback is
    // used. For example, 3 with 3 buttons gives the fallback.
    const auto index = qv::toInt16(value);
    return index && *index >= 0 && *index < buttons ? int(*index) : fallback;
}

} // namespace

QString LocalFolder(const QString& stored)
{
    // The trailing slash lets callers append file names directly.
    QString folder = qv::localPath(stored);
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

namespace {

// The reader of a settings file of Tessaron's; nullopt when nothing is at path, refused when the
// file is there and cannot be read.
qv::Expected<std::optional<qv::ListReader>> openSettingsFile(const QString& path)
{
    int error = 0;
    auto opened = qv::ListReader::open(path, qv::SettingsBound, &error);
    // Only ENOENT counts as a missing file; any other open failure is returned as an error.
    if (!opened && error == ENOENT)
        return std::optional<qv::ListReader>();
    if (!opened)
        return opened.status();
    return std::optional<qv::ListReader>(std::move(opened).value());
}

} // namespace

qv::Expected<std::optional<JobSettings>> ReadJobSettings(const QString& path)
{
    auto opened = openSettingsFile(path);
    if (!opened)
        return opened.status();
    const std::optional<JobSettings> none;
    if (!opened.value())
        return none;
    qv::ListReader& reader = *opened.value();
    // Values are read in the order WriteJobSettings writes them: format, universe, start and end
    // texts, fresh, master.
    const auto format = reader.nextNumber();
    if (!format || *format != JobSettingsFormat)
        return none;
    const auto universe = reader.nextNumber();
    const auto start = reader.nextText();
    const auto end = reader.nextText();
    const auto fresh = reader.nextNumber();
    const auto master = reader.nextNumber();
    // A file cut short is treated like a missing one, not as an error.
    if (!universe || !start || !end || !fresh || !master)
        return none;
    JobSettings settings;
    // The fallbacks are the struct's defaults, so a bad index reads as universe 0 or fresh 0.
    settings.universe = optionIndex(*universe, 3, settings.universe);
    settings.startText = *start;
    settings.endText = *end;
    settings.fresh = optionIndex(*fresh, 2, settings.fresh);
    // Any non-zero number reads as true.
    settings.updateMaster = *master != 0;
    return std::optional<JobSettings>(settings);
}

qv::Status WriteJobSettings(const QString& path, const JobSettings& settings)
{
    qv::ListWriter out;
    out.number(JobSettingsFormat).endLine();
    out.number(settings.universe).endLine();
    out.text(settings.startText).text(settings.endText).endLine();
    // The fresh slot is always 1 and settings.fresh is never consulted. ReadJobSettings reads it
    // back as index 1 of its 2 buttons.
    out.number(1).endLine();
    out.number(settings.updateMaster ? 1 : 0).endLine();
    return out.save(path);
}

QString UpdatedStampText(const QDateTime& moment)
{
    // The text is eight spaces, the label, then the date in qv::formatGeneralDate's form.
    return QString(8, u' ') + u"DB Updated Last: "_s + qv::formatGeneralDate(moment);
}

namespace {

qv::ListWriter updatedStamp(const QDateTime& moment)
{
    qv::ListWriter out;
    out.text(UpdatedStampText(moment)).endLine();
    return out;
}

} // namespace

qv::Status WriteUpdatedStamp(const QString& path, const QDateTime& moment)
{
    return updatedStamp(moment).save(path);
}

qv::Status WriteUpdatedStamp(const QString& path, const QDateTime& moment, const qv::SiteDatabases& site)
{
    // Same text as the other overload, but saved by the ListWriter save that also takes the site's
    // databases.
    return updatedStamp(moment).save(path, site);
}

qv::Expected<std::optional<QString>> ReadUpdatedStamp(const QString& path)
{
    // A link at path that a Replace save would not write through is refused before any read. The
    // message names the link, and its reason when there is one.
    if (const qv::WriteTarget target = qv::writeTarget(path, qv::WriteAct::Replace); !target.link.isEmpty() && !target.ok())
        return qv::Status::failure(u"%1, which no save follows%2."_s.arg(
            target.link, target.why.isEmpty() ? QString() : u", as "_s + target.why));
    auto opened = openSettingsFile(path);
    if (!opened)
        return opened.status();
    if (!opened.value())
        return std::optional<QString>();
    // A file with no text value yields nullopt rather than an error.
    const qv::Expected<QString> text = opened.value()->nextText();
    if (!text)
        return std::optional<QString>();
    return std::optional<QString>(*text);
}

qv::Expected<int> ReadKeyCodeLimit(const QString& path)
{
    auto opened = openSettingsFile(path);
    if (!opened)
        return opened.status();
    if (!opened.value())
        return qv::DefaultKeyCodeLimit;
    const auto value = opened.value()->nextNumber();
    // A number that toInt16 rejects falls back to the default, as a missing file does.
    const auto limit = value ? qv::toInt16(*value) : std::nullopt;
    return limit ? int(*limit) : qv::DefaultKeyCodeLimit;
}

qv::Expected<std::optional<QList<NetworkEntry>>> ReadNetworkList(const QString& path)
{
    using Result = qv::Expected<std::optional<QList<NetworkEntry>>>;
    // Opened with the list-file bound, not the settings bound the other readers use.
    auto opened = qv::ListReader::openIfThere(path, qv::ListFileBound);
    if (!opened)
        return opened.status();
    if (!opened.value())
        return std::optional<QList<NetworkEntry>>();
    qv::ListReader& reader = *opened.value();
    QList<NetworkEntry> entries;
    while (!reader.atEnd()) {
        auto folder = reader.nextText();
        if (!folder) // only blanks or line ends were left
            break;
        // Each record is three texts in a row. Running out after the folder is an error, with the
        // record numbered from 1: failing in the third record after two complete ones reports
        // record 3.
        auto prefix = reader.nextText();
        auto group = reader.nextText();
        if (!prefix || !group)
            return Result::failure(
                u"%1 ends inside record %2: each record needs a network folder, a user-id prefix "
                "and a group name."_s.arg(path)
                    .arg(entries.size() + 1));
        entries.append({*folder, *prefix, *group});
    }
    return std::optional<QList<NetworkEntry>>(entries);
}

} // namespace tessaron
