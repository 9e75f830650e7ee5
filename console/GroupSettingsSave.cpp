/*
 * Saves one set of user settings into the folder of every group member, then turns the outcome
 * into a message. saveSettingsToGroup walks the members in order and skips free slots. It rebuilds
 * each folder from the member's user number and files the member under the report's saved,
 * newFiles or failed lists. groupSaveMessage reads only that report.
 */
#include "GroupSettingsSave.h"

#include "common/files/Paths.h"
#include "common/files/UserFolders.h"

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

// The label used in report lines: last "Last", first "First" and Sub_Dir "QV000012.DIR" give
// "Last, First (QV000012.DIR)"; with no first name the comma is left out.
QString memberName(const qv::GroupMember& member)
{
    QString name = member.lastName.trimmed();
    if (const QString first = member.firstName.trimmed(); !first.isEmpty())
        name += u", "_s + first;
    return name + u" ("_s + member.subDir.trimmed() + u')';
}

} // namespace

GroupSaveReport saveSettingsToGroup(const QList<qv::GroupMember>& members, const QString& netDir,
                                    const UserSettings& settings, const qv::SiteDatabases& site,
                                    const GroupSaveProgress& progress)
{
    GroupSaveReport report;
    report.rows = int(members.size());
    for (int k = 0; k < report.rows; ++k) {
        const qv::GroupMember& member = members.at(k);
        const QString name = memberName(member);
        if (qv::isFreeSlotName(member.lastName)) {
            ++report.freeSlots;
        } else if (!qv::isValidSubDir(member.subDir)) {
            report.failed << name + u": the user folder name is not of the form QV000000.DIR"_s;
        } else {
            // The folder comes from the user number alone, never from the stored text, and is
            // NETDIR's own: the save refuses it when a level of it is a link.
            const QString subDir = qv::subDirForNumber(qv::userNumberOfSubDir(member.subDir));
            const QString folder = qv::netDirFolder(netDir) + qv::localPath(qv::UserDirPath(subDir));
            const SettingsSaveResult saved = saveUserSettings(folder, settings, site);
            if (saved.folderMissing) {
                report.failed << name + u": the folder "_s + qv::UserDirPath(subDir) + u" was not found"_s;
            } else if (!saved.ok()) {
                // Each of the three steps that failed adds its own error, and the errors are
                // joined with "; ".
                QStringList why;
                for (const qv::Status& step : {saved.folder, saved.file, saved.changeRecord}) {
                    if (!step)
                        why << step.error();
                }
                report.failed << name + u": "_s + why.join(u"; "_s);
            } else {
                report.saved << name;
                if (saved.newFile)
                    report.newFiles << name;
            }
        }
        // Percent of rows done: with 3 rows the calls give 33, 66 and 100, and the last call is
        // 100 for any row count; with no rows the loop never runs, so there is no division by
        // zero.
        if (progress)
            progress((k + 1) * 100 / report.rows);
    }
    return report;
}

QString groupSaveMessage(const GroupSaveReport& report, const QString& savedText)
{
    QString text;
    if (report.ok()) {
        text = savedText;
    } else {
        // Free slots are not members, so they are left out of the count: 5 rows with 1 free slot
        // and 3 saved reads "3 of 4".
        const int members = report.rows - report.freeSlots;
        text = u"Settings were saved to "_s + QString::number(report.saved.size()) + u" of "_s +
               QString::number(members) + u" group members.\r\rNot saved:\r"_s + report.failed.join(u'\r');
    }
    if (!report.newFiles.isEmpty())
        text +=
            u"\r\rThese members had no settings file; a new one was made that holds only these settings:\r"_s +
            report.newFiles.join(u'\r');
    return text;
}

} // namespace corvanta
