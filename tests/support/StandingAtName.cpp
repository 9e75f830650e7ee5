#include "StandingAtName.h"

#include "Accounts.h"
#include "PipeDeadline.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv::test {

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
}

// A device node with the numbers of /dev/null, made where the test says.
void makeDevice(const QString& path)
{
    ASSERT_EQ(::mknod(encoded(path).constData(), S_IFCHR | 0666, makedev(1, 3)), 0)
        << path.toStdString() << ": " << qt_error_string(errno).toStdString();
}

// A unix socket at path, bound under a short name and moved there (a socket's name is short).
void makeSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const QByteArray shortName = "/tmp/qv-socket-" + QByteArray::number(::getpid());
    ::unlink(shortName.constData());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, shortName.constData(), size_t(shortName.size()) + 1);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    ASSERT_EQ(bound, 0) << qt_error_string(errno).toStdString();
    ASSERT_EQ(::rename(shortName.constData(), encoded(path).constData()), 0) << path.toStdString();
}

void link(const QString& target, const QString& path)
{
    ASSERT_EQ(::symlink(encoded(target).constData(), encoded(path).constData()), 0) << path.toStdString();
}

} // namespace

QList<StandingCase> standingCases()
{
    QList<StandingCase> cases;
    for (const StandingCase& c : StandingCases) {
        if (!c.superUserOnly || asSuperUser())
            cases.append(c);
    }
    return cases;
}

StandingAtName::StandingAtName(Standing at, const QString& path, const QString& elsewhere)
    : m_at(at), m_path(path), m_elsewhere(elsewhere)
{
    QDir().mkpath(elsewhere);
    switch (at) {
    case Standing::LinkToOthersFile:
        m_target = elsewhere + u"/others.txt"_s;
        writeFile(m_target, "another account's file\r\n");
        EXPECT_EQ(::chown(encoded(m_target).constData(), Nobody, NoGroup), 0);
        link(m_target, path);
        break;
    case Standing::OthersLinkToOwnFile:
        m_target = elsewhere + u"/own.txt"_s;
        writeFile(m_target, "this account's file\r\n");
        link(m_target, path);
        EXPECT_EQ(::lchown(encoded(path).constData(), Nobody, NoGroup), 0);
        break;
    case Standing::LinkToPipe:
        m_target = elsewhere + u"/pipe"_s;
        makePipe(m_target);
        m_pipes << m_target;
        link(m_target, path);
        break;
    case Standing::LinkToNothing:
        m_target = elsewhere + u"/nothing.txt"_s;
        link(m_target, path);
        break;
    case Standing::LinkToFolder:
        m_target = elsewhere + u"/folder"_s;
        QDir().mkpath(m_target);
        link(m_target, path);
        break;
    case Standing::LinkToDevice:
        m_target = elsewhere + u"/null"_s;
        makeDevice(m_target);
        link(m_target, path);
        break;
    case Standing::Pipe:
        makePipe(path);
        m_pipes << path;
        break;
    case Standing::Socket:
        makeSocket(path);
        break;
    case Standing::Device:
        makeDevice(path);
        break;
    }
    m_states.append({path, stateOf(path)});
    if (!m_target.isEmpty())
        m_states.append({m_target, stateOf(m_target)});
    QDirIterator it(elsewhere, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        m_elsewhereStates.append({entry, stateOf(entry)});
    }
}

StandingAtName::~StandingAtName()
{
    ::unlink(encoded(m_path).constData());
    if (!m_target.isEmpty()) {
        if (m_at == Standing::LinkToFolder)
            QDir(m_target).removeRecursively();
        else
            ::unlink(encoded(m_target).constData());
    }
}

QString StandingAtName::kind() const
{
    switch (m_at) {
    case Standing::Pipe:
        return u"a named pipe, not a file"_s;
    case Standing::Socket:
        return u"a socket, not a file"_s;
    case Standing::Device:
        return u"a device, not a file"_s;
    default:
        return u"a link to "_s + m_target;
    }
}

QString StandingAtName::refusal() const
{
    if (m_target.isEmpty())
        return m_path + u": it is "_s + kind();
    return m_path + u" is "_s + kind() + u"; nothing was written"_s;
}

QByteArray StandingAtName::stateOf(const QString& path)
{
    struct stat info{};
    if (::lstat(encoded(path).constData(), &info) != 0)
        return "nothing there";
    QByteArray state = "kind " + QByteArray::number(info.st_mode & S_IFMT, 8) + ", inode " +
                       QByteArray::number(quint64(info.st_ino)) + ", owner " + QByteArray::number(info.st_uid) +
                       ":" + QByteArray::number(info.st_gid) + ", mode " +
                       QByteArray::number(info.st_mode & 07777, 8);
    if (S_ISREG(info.st_mode)) {
        // Read without waiting and without following a link: only an ordinary file is read.
        const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        QByteArray bytes;
        if (fd >= 0) {
            char block[4096];
            for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;)
                bytes.append(block, n);
            ::close(fd);
        }
        state += ", bytes \"" + bytes + '"';
    }
    return state;
}

QStringList StandingAtName::changes() const
{
    QStringList changed;
    for (const auto& [path, before] : m_states) {
        if (const QByteArray now = stateOf(path); now != before)
            changed << u"%1: was %2, is %3"_s.arg(path, QString::fromUtf8(before), QString::fromUtf8(now));
    }
    QStringList now;
    QDirIterator it(m_elsewhere, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        now << it.next();
    QStringList before;
    for (const auto& [path, state] : m_elsewhereStates) {
        before << path;
        if (const QByteArray was = stateOf(path); was != state)
            changed << u"%1: was %2, is %3"_s.arg(path, QString::fromUtf8(state), QString::fromUtf8(was));
    }
    for (const QString& entry : now) {
        if (!before.contains(entry))
            changed << entry + u": made by the save"_s;
    }
    return changed;
}

} // namespace qv::test
