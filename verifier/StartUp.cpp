/*
 * Collects what the verifier needs before its window opens: the INI folder and the mode, NETDIR
 * from QVNET.INI in network mode, the language, the company and the last user. It also builds the
 * fixed texts of the status window and of the empty report, the two hour lists, and the check of a
 * chosen hour range. netFolder and qvnetIniPath are derived from the fields that readNetworkSetup
 * fills, so that call comes first.
 */
#include "StartUp.h"
#include "common/files/FolderWalk.h"

#include "common/HourEntries.h"
#include "common/IniFile.h"
#include "common/IniFolder.h"
#include "common/files/Paths.h"
#include "common/Programs.h"
#include "common/Strings.h"
#include "common/UserDatabase.h"

using namespace Qt::StringLiterals;

namespace vexlor {

QString NetworkSetup::netFolder() const
{
    return qv::netDirFolder(NetDir);
}

QString NetworkSetup::qvnetIniPath() const
{
    return qv::qvnetIniPath(IniDir);
}

bool isNetworkMode(const QString& programDir)
{
    return qv::programInFolder(programDir, qv::ConsoleProgram);
}

qv::Expected<NetworkSetup> readNetworkSetup(const QString& programDir)
{
    NetworkSetup setup;
    const qv::Expected<QString> iniDir = qv::iniFolder(programDir, QString());
    if (!iniDir)
        // No folder is known yet to follow "Cannot find network at:": the reason alone is said.
        return qv::Expected<NetworkSetup>::failure(
            qv::iniPathRefusedText(iniDir.error(), ProgramTitle + u" cannot start."_s));
    setup.IniDir = *iniDir;
    setup.NetworkMode = isNetworkMode(programDir);
    // In stand-alone mode the set-up ends here with NetDir empty, and QVNET.INI is not read for
    // it.
    if (!setup.NetworkMode)
        return setup;
    const qv::IniFile ini(setup.qvnetIniPath());
    const qv::Expected<QString> read = ini.read(u"MAIN"_s, u"NETDIR"_s);
    if (!read)
        return qv::Expected<NetworkSetup>::failure(qv::netDirUnreadText(read.error(), ProgramTitle));
    const QString& netDir = *read;
    // NotUsed is what the ini reader gives for the missing key; the message then shows it where
    // the folder would be, followed by a reason that names the file.
    if (netDir == qv::IniFile::NotUsed)
        return qv::Expected<NetworkSetup>::failure(networkFailureMessage(
            netDir, u"The network folder (NETDIR in section [MAIN]) is missing from "_s + ini.path() + u"."_s));
    // NetDir is kept as stored; netFolder converts it for the file system on each call.
    setup.NetDir = qv::netDirSetting(netDir);
    return setup;
}

QString networkFailureMessage(const QString& netDir)
{
    return networkFailureMessage(netDir, u"Please check your network connection and try again."_s);
}

QString networkFailureMessage(const QString& netDir, const QString& reason)
{
    // Two carriage returns separate the folder from the reason, which leaves one blank line
    // between them.
    return u"Cannot find network at: "_s + netDir + QString(2, QChar(13)) + reason;
}

LanguageChoice loadVerifierLanguage(const QString& programDir, const QString& qvnetIniPath)
{
    return qv::loadLanguageFor(u"Vexlor"_s, programDir, LanguageFileStem, qv::LoadLanguageName(qvnetIniPath));
}

qv::SiteDatabases siteDatabases(const NetworkSetup& network)
{
    return qv::SiteDatabases::inNetwork(network.netFolder(), qv::MasterDbFileName);
}

qv::Expected<QString> readCurrentCompany(const QString& qvnetIniPath)
{
    return qv::readIniValue(qv::IniFile(qvnetIniPath), u"MAIN"_s, u"USERCOMPANY"_s);
}

qv::Expected<QString> readLastUser(const QString& qvnetIniPath)
{
    return qv::readIniValue(qv::IniFile(qvnetIniPath), u"MAIN"_s, u"LASTUSER"_s);
}

QString statusTitleLine(const QDate& today)
{
    // Four spaces separate the title from the notice; the year comes from today's date.
    return StatusTitle + QString(4, u' ') + u"(c) Quorvane "_s + today.toString(u"yyyy"_s);
}

QString loadingSettingsText(const qv::Language& language)
{
    // The '*' is appended after the lookup, so the mark is there whether the text is English or
    // translated.
    return language.text(58, u"Loading last settings, please wait..."_s) + u'*';
}

QString noReportYetText(const qv::Language& language, bool networkMode)
{
    // The English wording passed with text 44 depends on the mode: it ends "for this user." in
    // network mode and with a plain full stop otherwise.
    return language.text(44,
                         u"You have not run a report yet"_s + (networkMode ? u" for this user."_s : u"."_s));
}

QString noReportYetHint(const qv::Language& language)
{
    return language.text(45, u"Please go back to the detail or summary report tab and follow steps 1 - 4."_s);
}

QStringList toHourEntries(const QString& timeFormat)
{
    // Each row names the same hour in both lists; the To list only adds the closing hour 24 at its
    // end.
    QStringList entries = qv::fromHourEntries(timeFormat);
    entries.append(qv::hourEntry(24, timeFormat));
    return entries;
}

std::optional<QString> hourRangeProblem(const QString& fromEntry, const QString& toEntry,
                                        const qv::Language& language)
{
    // Both as clock times hhmm: 900 for 9 am, 2400 for the closing midnight.
    const int from = qv::hourOfEntry(fromEntry) * 100;
    const int to = qv::hourOfEntry(toEntry) * 100;
    const QString cr2(2, QChar(13));
    const QString change = language.text(49, u"Please change one of them."_s);
    // Equality is checked first. From 9 and To 9 give 900 == 900 and text 48's message; From 17
    // and To 9 give 1700 > 900 and text 50's; only a From hour before the To hour gives nothing.
    if (from == to)
        return language.text(48, u"In Step 1, the 'From' time is equal to the 'To' time. "_s) + cr2 + change;
    if (from > to)
        return language.text(50, u"In Step 1, the 'From' time is later than the 'To' time. "_s) + cr2 +
               change;
    return std::nullopt;
}

} // namespace vexlor
