#pragma once

#include "ConsoleState.h"
#include "common/AppContext.h"
#include "common/Prompter.h"
#include "common/Result.h"

#include <QString>
#include <memory>

namespace corvanta {

class frmCenter;

// The console's module: its state and the procedures every window of the console shares.
class Corvanta1
{
public:
    explicit Corvanta1(const qv::AppContext& context) : m_context(context) {}

    const qv::AppContext& context() const { return m_context; }
    ConsoleState state;
    // Set by Main when another console of this desktop user already runs and this start ended.
    bool anotherConsoleRuns = false;

    // NETDIR as the file system takes it (ends with '/'; empty when not set).
    QString netDirPath() const;
    // Text n of the language file when a language is set, else the English text.
    QString text(int n, const QString& english) const { return state.language.text(n, english); }
    // The title of the program's message boxes.
    QString messageTitle() const;
    // A message box with the program's title.
    int message(qv::PromptKind kind, const QString& text,
                qv::PromptButtons buttons = qv::PromptButtons::Ok) const;
    // A plain box (no icon), as the start-up failure, duplicate-id, user file and settings saved
    // messages are.
    int plainMessage(const QString& text) const;

    // The INI procedures: CurrentIniPath and ProfilePath name the file; a missing file, section
    // or key reads as "", a file that cannot be read is refused (see IniFile::read) for the caller
    // to say. A failed write shows its message and returns false.
    qv::Expected<QString> ReadIniValue(const QString& section, const QString& key) const;
    qv::Expected<QString> ReadProfileValue(const QString& section, const QString& key) const;
    bool WriteIniValue(const QString& section, const QString& key, const QString& value) const;
    bool WriteProfileValue(const QString& section, const QString& key, const QString& value) const;

    // Whether a user with this User_Id exists (letter case ignored); when one does, FoundUserDir
    // names that user's folder.
    bool FindUserSubDir(const QString& userId);

private:
    qv::AppContext m_context;
};

// Points CurrentIniPath at a file for the life of the scope and back at QVNET.INI at its end,
// whichever way the scope is left.
class CurrentIniScope
{
public:
    CurrentIniScope(ConsoleState& state, const QString& path) : m_state(state)
    {
        m_state.CurrentIniPath = path;
    }
    ~CurrentIniScope() { m_state.CurrentIniPath = m_state.qvnetIniPath(); }
    CurrentIniScope(const CurrentIniScope&) = delete;
    CurrentIniScope& operator=(const CurrentIniScope&) = delete;

private:
    ConsoleState& m_state;
};

// The program entry: finds the INI folder, the user database's name and NETDIR, shows the splash
// window and loads the main window. On a start-up failure the failure message has been shown
// and nothing is returned; the caller ends the program. Nothing is returned either when another
// console of this desktop user runs (anotherConsoleRuns): it was asked to come to the front.
std::unique_ptr<frmCenter> Main(Corvanta1& module);

// The exit status of a start that ended the console (Main returned null): 0 only when another
// console runs and was asked to the front; every start that could not be made is a failure, 1.
int startExitStatus(const Corvanta1& module);

} // namespace corvanta
