#include "BuilderFiles.h"

#include "common/Dates.h"
#include "common/ListInput.h"
#include "common/Numbers.h"
#include "common/files/Paths.h"

using namespace Qt::StringLiterals;

namespace tessaron {

namespace {

constexpr int JobSettingsFormat = 2;

// An option index read from the settings file, or the fallback when it names no button.
int optionIndex(double value, int buttons, int fallback)
{
    const auto index = qv::toInt16(value);
    return index && *index >= 0 && *index < buttons ? int(*index) : fallback;
}

} // namespace

QString LocalFolder(const QString& stored)
{
    QString folder = qv::localPath(stored);
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

std::optional<JobSettings> ReadJobSettings(const QString& path)
{
    if (!qv::fileExists(path))
        return std::nullopt;
    auto opened = qv::ListReader::open(path, qv::SettingsBound);
    if (!opened)
        return std::nullopt;
    qv::ListReader& reader = opened.value();
    const auto format = reader.nextNumber();
    if (!format || *format != JobSettingsFormat)
        return std::nullopt;
    const auto universe = reader.nextNumber();
    const auto start = reader.nextText();
    const auto end = reader.nextText();
    const auto fresh = reader.nextNumber();
    const auto master = reader.nextNumber();
    if (!universe || !start || !end || !fresh || !master)
        return std::nullopt;
    JobSettings settings;
    settings.universe = optionIndex(*universe, 3, settings.universe);
    settings.startText = *start;
    settings.endText = *end;
    settings.fresh = optionIndex(*fresh, 2, settings.fresh);
    settings.updateMaster = *master != 0;
    return settings;
}

qv::Status WriteJobSettings(const QString& path, const JobSettings& settings)
{
    qv::ListWriter out;
    out.number(JobSettingsFormat).endLine();
    out.number(settings.universe).endLine();
    out.text(settings.startText).text(settings.endText).endLine();
    out.number(1).endLine();
    out.number(settings.updateMaster ? 1 : 0).endLine();
    return out.save(path);
}

QString UpdatedStampText(const QDateTime& moment)
{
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
    return updatedStamp(moment).save(path, site);
}

std::optional<QString> ReadUpdatedStamp(const QString& path)
{
    if (!qv::fileExists(path))
        return std::nullopt;
    auto reader = qv::ListReader::open(path, qv::SettingsBound);
    if (!reader)
        return std::nullopt;
    auto text = reader.value().nextText();
    if (!text)
        return std::nullopt;
    return *text;
}

int ReadKeyCodeLimit(const QString& path)
{
    if (!qv::fileExists(path))
        return qv::DefaultKeyCodeLimit;
    auto reader = qv::ListReader::open(path, qv::SettingsBound);
    if (!reader)
        return qv::DefaultKeyCodeLimit;
    const auto value = reader.value().nextNumber();
    const auto limit = value ? qv::toInt16(*value) : std::nullopt;
    return limit ? int(*limit) : qv::DefaultKeyCodeLimit;
}

qv::Expected<QList<NetworkEntry>> ReadNetworkList(const QString& path)
{
    auto opened = qv::ListReader::open(path, qv::ListFileBound);
    if (!opened)
        return opened.status();
    qv::ListReader& reader = opened.value();
    QList<NetworkEntry> entries;
    while (!reader.atEnd()) {
        auto folder = reader.nextText();
        if (!folder) // only blanks or line ends were left
            break;
        auto prefix = reader.nextText();
        auto group = reader.nextText();
        if (!prefix || !group)
            return qv::Expected<QList<NetworkEntry>>::failure(
                u"%1 ends inside record %2: each record needs a network folder, a user-id prefix "
                "and a group name."_s.arg(path)
                    .arg(entries.size() + 1));
        entries.append({*folder, *prefix, *group});
    }
    return entries;
}

} // namespace tessaron
