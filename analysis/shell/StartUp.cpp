/*
 * Start-up helpers for the analysis program. They read the program folder's INIPATH.TXT and
 * QVNET.INI into ProgramState, check NETDIR for the history database, and find the user database,
 * report company, last user, default logo and language, and they build the fixed texts shown while
 * starting. readNetworkFolders fills IniDir and NetDir, and the other helpers read through
 * state.netFolder() and state.qvnetIniPath(). When historyDatabaseExists reports false,
 * handOverToBuilder is the way out. Failures come back as qv::Status or qv::Expected carrying the
 * text to show; handOverToBuilder is the only function here that shows a message itself.
 */
#include "StartUp.h"
#include "common/files/FolderWalk.h"

#include "common/IniFile.h"
#include "common/Prompter.h"
#include "common/IniFolder.h"
#include "common/files/FileOpen.h"
#include "common/files/Paths.h"
#include "common/Strings.h"
#include "common/UserDatabase.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace pellaxis {

QString historyDatabaseMessage(const QString& netDir)
{
    // A carriage return alone separates the lines, and two in a row leave a blank line between
    // paragraphs.
    const QChar cr(13);
    return u"Cannot find ergonomics database at:"_s + netDir + cr + cr +
           u"This may be because you have not yet run the Tessaron, or"_s + cr +
           u"the network is not accessible at this time."_s + cr + cr +
           u"Tessaron will now start so that you can choose to create your"_s + cr +
           u"database or return to the Corvanta."_s;
}

QString builderNotStartedMessage(const QString& programDir, const QString& reason)
{
    // A single carriage return puts the reason on its own line below the folder sentence.
    return u"Tessaron could not be started from the program folder "_s + programDir + u"."_s + QChar(13) +
           reason;
}

bool handOverToBuilder(const qv::AppContext& context, const QString& netDir)
{
    // The user is told why before the builder is started, so this message appears even when
    // starting fails.
    context.prompter->message(qv::PromptKind::Information, ProgramTitle, historyDatabaseMessage(netDir));
    // Starts qv::BuilderProgram from the program folder through the context's startProgram
    // launcher. On failure, the error text becomes the reason line of the critical message.
    const qv::Status started = qv::startProgram(context.programDir, qv::BuilderProgram, context.startProgram);
    if (!started)
        context.prompter->message(qv::PromptKind::Critical, ProgramTitle,
                                  builderNotStartedMessage(context.programDir, started.error()));
    QCoreApplication::processEvents();
    return started.ok();
}

qv::Status readNetworkFolders(ProgramState& state, const QString& programDir)
{
    // Cleared first, so every failing return below leaves NetDir empty.
    state.NetDir.clear();
    const qv::Expected<QString> iniDir = qv::iniFolder(programDir, QString());
    if (!iniDir)
        return qv::Status::failure(qv::iniPathRefusedText(iniDir.error(), ProgramTitle + u" cannot start."_s));
    // IniDir is stored before QVNET.INI is read, and that read goes through state.qvnetIniPath().
    state.IniDir = *iniDir;
    const qv::Expected<QString> netDir = qv::IniFile(state.qvnetIniPath()).read(u"MAIN"_s, u"NETDIR"_s);
    if (!netDir)
        return qv::Status::failure(qv::netDirUnreadText(netDir.error(), ProgramTitle));
    // The raw NETDIR value passes through qv::netDirSetting before it is stored; the default
    // Status returned after it means success.
    state.NetDir = qv::netDirSetting(*netDir);
    return {};
}

qv::Expected<bool> historyDatabaseExists(const ProgramState& state)
{
    // The history database may be a link (as every site database may); anything but a file where
    // it leads is said, never taken for a network without one.
    const qv::NameLook there =
        qv::lookAtName(state.netFolder() + HistoryDatabaseName, qv::LinkAtName::Follow);
    if (there.file())
        return true;
    if (there.nothing())
        return false;
    // Example: a folder named TALYDATA.MDB in NETDIR gives there.said(), then ", not the history
    // database: ", then the program title and " cannot start.".
    return qv::Expected<bool>::failure(there.said() + u", not the history database: "_s + ProgramTitle +
                                       u" cannot start."_s);
}

QString masterDatabasePath(const ProgramState& state)
{
    // Built only from the NETDIR folder and qv::MasterDbFileName, then passed through
    // qv::resolvePath.
    return qv::resolvePath(state.netFolder() + qv::MasterDbFileName);
}

qv::SiteDatabases siteDatabases(const ProgramState& state)
{
    return qv::SiteDatabases::inNetwork(state.netFolder(), qv::MasterDbFileName);
}

qv::Expected<QString> readReportCompany(const ProgramState& state)
{
    return qv::readIniValue(qv::IniFile(state.qvnetIniPath()), u"MAIN"_s, u"USERCOMPANY"_s);
}

qv::Expected<QString> readLastUser(const ProgramState& state)
{
    // A fresh IniFile is read on every call, so a LASTUSER written by Data1_Reposition since
    // start-up is seen.
    return qv::readIniValue(qv::IniFile(state.qvnetIniPath()), u"MAIN"_s, u"LASTUSER"_s);
}

QString findDefaultLogo(const ProgramState& state, const QString& programDir, QStringList* refused)
{
    // The search order is fixed: NETDIR before the program folder, and in each folder Logo.Bmp
    // before Logo.Gif.
    const QStringList candidates = {state.netFolder() + u"Logo.Bmp"_s, state.netFolder() + u"Logo.Gif"_s,
                                    programDir + u"Logo.Bmp"_s, programDir + u"Logo.Gif"_s};
    for (const QString& candidate : candidates) {
        const qv::NameLook logo = qv::lookAtNameToRead(candidate);
        if (logo.file())
            return logo.path;
        // Only a name that holds something other than a readable file is reported; a missing
        // candidate is passed over silently. Example: a folder at NETDIR's Logo.Bmp, no NETDIR
        // Logo.Gif and a file at the program folder's Logo.Bmp returns that file, with one entry
        // in *refused.
        if (!logo.nothing() && refused)
            refused->append(qv::thenSentence(logo.refusal(), u"Reports are not headed with that logo."_s));
    }
    // Empty when no candidate is a file; *refused may still hold entries then.
    return {};
}

qv::Status loadProgramLanguage(ProgramState& state, const QString& programDir)
{
    qv::ProgramLanguage loaded =
        qv::loadLanguageFor(ProgramTitle, programDir, u"Pelax"_s, qv::LoadLanguageName(state.qvnetIniPath()));
    // The loaded language is stored whatever the warning says; the warning only turns the result
    // into a failure for the caller to show.
    state.language = std::move(loaded.language);
    if (!loaded.warning.isEmpty())
        return qv::Status::failure(loaded.warning);
    return {};
}

const QStringList& MinuteDataItems()
{
    // Built on first use and kept for the program's life. Its ten entries match the ten rows that
    // cmdSelectAll_Click and cmdClearAll_Click touch in listDataItems[0].
    static const QStringList items = {u"Keystrokes"_s,
                                      u"Key Alert Level"_s,
                                      u"Key Work Minutes"_s,
                                      u"Key Rest Minutes"_s,
                                      u"Mouse Activity Seconds"_s,
                                      u"Mouse Alert Levels"_s,
                                      u"Mouse Work Minutes"_s,
                                      u"Mouse Rest Minutes"_s,
                                      u"StretchTimer Work Minutes"_s,
                                      u"StretchTimer Inactivity Minutes"_s};
    return items;
}

const QStringList& SummaryDataItems()
{
    // Fifteen entries, the count that cmdSelectAll_Click and cmdClearAll_Click use for
    // listDataItems[1].
    static const QStringList items = {u"Key Breaks Offered"_s,
                                      u"Key Breaks Taken"_s,
                                      u"Key Breaks Skipped"_s,
                                      u"Typing Minutes"_s,
                                      u"Keystroke Count"_s,
                                      u"Correction Count"_s,
                                      u"Stress/Fatigue Ind."_s,
                                      u"Mouse Breaks Offered"_s,
                                      u"Mouse Breaks Taken"_s,
                                      u"Mouse Breaks Skipped"_s,
                                      u"Mousing Minutes"_s,
                                      u"Mousing Activity Seconds"_s,
                                      u"StretchTimer Breaks Offered"_s,
                                      u"Quorvane Starts"_s,
                                      u"Quorvane Recycles"_s};
    return items;
}

QString loadingBusyText(const ProgramState& state)
{
    // All three busy texts use entry 179, each with its own English text as the second argument,
    // and each ends with '*'.
    return state.text(179, u"Loading Morlaine Analyzer, please wait..."_s) + u'*';
}

QString connectingBusyText(const ProgramState& state)
{
    return state.text(179, u"Connecting to database, please wait..."_s) + u'*';
}

QString ergonomicDataBusyText(const ProgramState& state)
{
    return state.text(179, u"Loading Ergonomic Data, please wait..."_s) + u'*';
}

} // namespace pellaxis
