/*
 * Carries out the console module's shared procedures and its program entry. The INI helpers work
 * on whichever file CurrentIniPath or ProfilePath names at the moment of the call. Messages go
 * through the context's prompter under the language title, or "Corvanta" when no language is set.
 * Main runs the start in a fixed order: the single-instance check, the start-up files, the splash,
 * NETDIR, removal of stale temporary files, then loading the main window. Nothing is read before
 * the instance lock is held, and each failure after the wait cursor is set clears it before the
 * message is shown.
 */
#include "Corvanta1.h"

#include "Roster.h"
#include "common/files/FileReplacement.h"
#include "common/IniFile.h"
#include "common/IniFolder.h"
#include "common/Programs.h"
#include "common/ui/RunOnce.h"
#include "frmCenter.h"
#include "frmSignOn.h"

#include <QApplication>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

qv::Expected<QString> readValue(const QString& path, const QString& section, const QString& key)
{
    return qv::readIniValue(qv::IniFile(path), section, key);
}

} // namespace

QString Corvanta1::netDirPath() const
{
    return corvanta::netDirPath(state.NetDir);
}

QString Corvanta1::messageTitle() const
{
    // The language title applies only while a language is loaded; otherwise the English product
    // name is used.
    return state.language.active() ? state.language.title : u"Corvanta"_s;
}

int Corvanta1::message(qv::PromptKind kind, const QString& text, qv::PromptButtons buttons) const
{
    return m_context.prompter->message(kind, messageTitle(), text, buttons);
}

int Corvanta1::plainMessage(const QString& text) const
{
    return message(qv::PromptKind::Plain, text);
}

qv::Expected<QString> Corvanta1::ReadIniValue(const QString& section, const QString& key) const
{
    return readValue(state.CurrentIniPath, section, key);
}

qv::Expected<QString> Corvanta1::ReadProfileValue(const QString& section, const QString& key) const
{
    return readValue(state.ProfilePath, section, key);
}

bool Corvanta1::WriteIniValue(const QString& section, const QString& key, const QString& value) const
{
    const qv::Status written = qv::IniFile(state.CurrentIniPath).write(section, key, value);
    if (written)
        return true;
    // The message is built from translated pieces 174 and 175 around the path, then a blank line,
    // then the write error.
    message(qv::PromptKind::Critical, text(174, u"Cannot fully update "_s) + state.CurrentIniPath +
                                          text(175, u" file. "_s) + u"\r\r"_s + written.error());
    return false;
}

bool Corvanta1::WriteProfileValue(const QString& section, const QString& key, const QString& value) const
{
    const qv::Status written = qv::IniFile(state.ProfilePath).write(section, key, value);
    if (written)
        return true;
    message(qv::PromptKind::Critical, text(177, u"Cannot fully update INI file. "_s) + u"\r\r"_s + written.error());
    return false;
}

bool Corvanta1::FindUserSubDir(const QString& userId)
{
    // FoundUserDir is changed only when the user is found; otherwise it keeps its earlier value.
    const std::optional<QString> found = corvanta::FindUserSubDir(MasterDbPath(state), userId);
    if (found)
        state.FoundUserDir = *found;
    return found.has_value();
}

std::unique_ptr<frmCenter> Main(Corvanta1& module)
{
    ConsoleState& state = module.state;
    // One console per desktop user, or a setting saved in one is undone by a save in the other.
    // A second start, before it touches any file, brings the running console to the front.
    auto running = qv::runOnce(module.context().runtimeFolder, qv::ConsoleInstanceLock, u"Corvanta"_s,
                               *module.context().prompter);
    // A runOnce error ends the start without setting anotherConsoleRuns, so the exit status is 1.
    if (!running)
        return nullptr;
    std::unique_ptr<qv::SingleInstance> instance = std::move(running.value());
    // A null instance means another console of this user holds the lock.
    if (!instance) {
        module.anotherConsoleRuns = true;
        return nullptr;
    }
    const StartupFiles files = readStartupFiles(module.context().programDir, module.context().fallbackIniDir);
    if (!files.iniPathRefused.isEmpty()) {
        // No other QVNET.INI is read in the place of the one INIPATH.TXT names.
        module.plainMessage(files.iniPathRefused);
        return nullptr;
    }
    state.IniDir = files.IniDir;
    state.MasterDbName = files.MasterDbName;

    // Pushed here; each exit after this point pops every level, including any pushed while the
    // windows load.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    state.ProductTitle = u"Corvanta"_s;
    state.SplashText = u"Loading Corvanta..."_s;
    auto splash = std::make_unique<frmSignOn>(module);
    splash->Form_Load();
    // CurrentIniPath starts at QVNET.INI, the place it returns to after each CurrentIniScope.
    state.CurrentIniPath = state.qvnetIniPath();
    const qv::Expected<QString> netDir = readNetDir(state.CurrentIniPath);
    if (!netDir) {
        // Without the file that names NETDIR there is nothing to open: its refusal is said as it is.
        splash.reset();
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        module.plainMessage(qv::netDirUnreadText(netDir.error(), u"Corvanta"_s));
        return nullptr;
    }
    state.NetDir = *netDir;
    // Saves of an earlier run that was killed leave their temporary files behind.
    qv::removeStaleTemporaryFiles(qv::siteWriteFolders(module.context().programDir, state.IniDir, state.NetDir));
    // Gives the splash a chance to paint before the main window is built.
    QCoreApplication::processEvents();

    auto window = std::make_unique<frmCenter>(module, splash.get());
    // Warnings from the start-up files appear after the main window is constructed and before its
    // Form_Load runs.
    for (const QString& warning : files.warnings)
        module.message(qv::PromptKind::Exclamation, warning);
    const qv::Status loaded = window->Form_Load();
    // The splash is destroyed before the cursor is restored and before any failure message, so
    // neither covers the message box.
    splash.reset();
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (!loaded) {
        window.reset();
        module.plainMessage(loaded.error());
        return nullptr;
    }
    // The window takes the instance lock and holds it for as long as it lives, keeping later
    // starts out.
    window->keepRunningCopy(std::move(instance));
    return window;
}

int startExitStatus(const Corvanta1& module)
{
    return module.anotherConsoleRuns ? 0 : 1;
}

} // namespace corvanta
