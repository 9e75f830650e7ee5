#pragma once

// What can stand at the name of a file that a program saves in its program folder or settings
// folder, each of which the one rule of saves refuses (qv::WriteTarget, common/files/FolderWalk.h):
// a test plants a case at the name, runs the save, and checks that the save named it and left it,
// and everything it leads to, as it stood.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace qv::test {

enum class Standing
{
    LinkToOthersFile,    // a link to an ordinary file of another account
    OthersLinkToOwnFile, // another account's link to an ordinary file of the running account
    LinkToPipe,
    LinkToNothing,
    LinkToFolder,
    LinkToDevice,
    Pipe,
    Socket,
    Device,
};

struct StandingCase
{
    const char* name;
    Standing at;
    bool superUserOnly; // another account's files and device nodes are made by the super-user alone
};

inline constexpr std::array<StandingCase, 9> StandingCases = {{
    {"link to another account's file", Standing::LinkToOthersFile, true},
    {"another account's link to a file of this account", Standing::OthersLinkToOwnFile, true},
    {"link to a named pipe", Standing::LinkToPipe, false},
    {"link to nothing", Standing::LinkToNothing, false},
    {"link to a folder", Standing::LinkToFolder, false},
    {"link to a device", Standing::LinkToDevice, true},
    {"named pipe", Standing::Pipe, false},
    {"socket", Standing::Socket, false},
    {"device", Standing::Device, true},
}};

// The cases this run can make: every one as the super-user, the others otherwise.
QList<StandingCase> standingCases();

// A case put at a name, with all it leads to, and how each of them stood then.
class StandingAtName
{
public:
    // Puts the case at path; what a link leads to is made in elsewhere, a folder of the test's own
    // outside the program's folders, which the save must leave as it is too. Fails the running test
    // when it cannot.
    StandingAtName(Standing at, const QString& path, const QString& elsewhere);
    ~StandingAtName(); // takes everything away again
    StandingAtName(const StandingAtName&) = delete;
    StandingAtName& operator=(const StandingAtName&) = delete;

    // What stands at the name as a refusal words it: "a link to <target>", "a named pipe, not a
    // file", "a socket, not a file", "a device, not a file".
    QString kind() const;
    // What a refused save says of it: "<path> is a link to <target>; nothing was written" for a
    // link, "<path>: it is a named pipe, not a file" for the others.
    QString refusal() const;
    // The named pipes among it, for a PipeDeadline.
    QStringList pipes() const { return m_pipes; }
    // How the name, each thing it leads to and the folder elsewhere stand now against how they
    // stood: kind, bytes, inode and owner. Empty when nothing changed.
    QStringList changes() const;

private:
    static QByteArray stateOf(const QString& path);

    Standing m_at;
    QString m_path;
    QString m_elsewhere;
    QString m_target;
    QStringList m_pipes;
    QList<std::pair<QString, QByteArray>> m_states;
    QList<std::pair<QString, QByteArray>> m_elsewhereStates;
};

} // namespace qv::test
