/*
 * Exercises the file layer's replacing writes, appends and copies under faults injected at each
 * step of a write. It checks that a failure names the file and the system's reason, and leaves the
 * old bytes and no temporary behind. A write fault is a scoped object whose life bounds the fault,
 * so each test opens it in its own block or for the rest of the test, and reads the results after
 * it ends. Failed appends are cut back to their old length, or the file they made is removed, and
 * an append point taken beforehand lets a later step undo an append. Other tests cover kept
 * permission bits and group, read-only targets and folders, the file size limit, and the sweeping
 * away of temporaries left by this program's killed saves.
 */
#include "TempFolder.h"
#include "common/files/FileReplacement.h"
#include "common/IniFile.h"
#include "common/files/Paths.h"
#include "common/TextFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/StaleTemporary.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using qv::WriteStep;

namespace {

// A small settings file that each test compares against after a failed replacement, to prove the
// old file stands untouched.
const QByteArray OldBytes = "[MAIN]\r\nNETDIR=/srv/qv/\r\nUSERNAME=Admin\r\nUSERCOMPANY=Acme\r\n";

// More than one buffer's worth, so that it is written in pieces before the last flush.
QByteArray largeBytes()
{
    QByteArray bytes;
    // Adds numbered lines until at least 200 KiB are held; the loop stops once the size first
    // reaches that bound, so the last line may carry it a little past.
    for (int i = 0; bytes.size() < 200 * 1024; ++i)
        bytes += "line " + QByteArray::number(i) + "\r\n";
    return bytes;
}

// Writes the bytes in small pieces, as a report export streams its rows.
qv::Status streamed(const QString& path, const QByteArray& bytes)
{
    return qv::writeFileWith(path, [&bytes](QIODevice& device) {
        // Pieces are 1000 bytes each, and the last one is shorter when the size is not a multiple
        // of 1000, because mid() returns only what is left.
        for (qsizetype at = 0; at < bytes.size(); at += 1000) {
            const QByteArray piece = bytes.mid(at, 1000);
            // A short write counts as a failure, and the device's own error text is returned so
            // that the caller's message can carry it.
            if (device.write(piece) != piece.size())
                return qv::Status::failure(device.errorString());
        }
        // A default Status is the success the writer reports once every piece is written.
        return qv::Status();
    });
}

// The names in the folder other than the given ones: what a failed write left behind.
QStringList leftovers(const QString& folder, const QStringList& expected)
{
    // Hidden names are listed too, so a temporary whose name starts with a dot is caught as a
    // leftover.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : expected)
        names.removeAll(name);
    return names;
}

// One injected failure: the write step it strikes, the errno it sets, and the text that the
// resulting message must carry for that errno.
struct StepCase
{
    const char* name;
    WriteStep step;
    int error;
    const char* reason;
};

// One case for each step of a replacement, from creating the temporary to renaming it over the
// file; the reason strings are the system's texts for these errno values.
const StepCase StepCases[] = {
    {"create", WriteStep::Create, ENOSPC, "No space left on device"},
    {"write", WriteStep::Write, ENOSPC, "No space left on device"},
    {"flush", WriteStep::Flush, ENOSPC, "No space left on device"},
    {"attributes", WriteStep::Attributes, EPERM, "Operation not permitted"},
    {"fsync", WriteStep::Sync, EIO, "Input/output error"},
    {"close", WriteStep::Close, EDQUOT, "Disk quota exceeded"},
    {"rename", WriteStep::Rename, EACCES, "Permission denied"},
};

TEST(FileReplacement, AFailureAtAnyStepLeavesTheOldFileAndNamesFileAndReason)
{
    // Each step gets a fresh folder, so a leftover from one case can neither hide nor cause a
    // failure in another.
    for (const StepCase& c : StepCases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const QString file = dir.write(u"QVNET.INI"_s, OldBytes);
        qv::Status written;
        {
            // The fault lives only in this block, so the read-back and the folder listing below
            // run without it.
            const qv::test::WriteFault fault(c.step, c.error);
            written = streamed(file, largeBytes());
        }
        EXPECT_FALSE(written.ok());
        // The message has the form "Cannot write", the path, then the reason; for the write step,
        // for example, it ends in "No space left on device".
        EXPECT_EQ(written.error().toStdString(), u"Cannot write %1: %2"_s.arg(file, QString::fromLatin1(c.reason)).toStdString());
        EXPECT_EQ(dir.read(u"QVNET.INI"_s), OldBytes);
        // Nothing but the original name may remain, which rules out the temporary that the failed
        // write made.
        EXPECT_EQ(leftovers(dir.root(), {u"QVNET.INI"_s}), QStringList());
    }
}

TEST(FileReplacement, AFailedFirstWriteLeavesNoFile)
{
    // With no file there before, a failure at any step, the rename included, must leave the folder
    // empty rather than holding a partial new file.
    for (const StepCase& c : StepCases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const qv::test::WriteFault fault(c.step, c.error);
        EXPECT_FALSE(streamed(dir.path(u"new.csv"_s), largeBytes()).ok());
        EXPECT_EQ(leftovers(dir.root(), {}), QStringList());
    }
}

TEST(FileReplacement, AFaultReachesOnlyTheFilesItNames)
{
    TempFolder dir;
    const QString one = dir.write(u"QV000001.DIR/LAST.INI"_s, OldBytes);
    const QString two = dir.write(u"QV000002.DIR/LAST.INI"_s, OldBytes);
    // The third argument limits the fault to paths under QV000002.DIR. So the write to the first
    // user's folder succeeds, while the second one fails at fsync and keeps its old bytes.
    const qv::test::WriteFault fault(WriteStep::Sync, ENOSPC, u"QV000002.DIR"_s);
    EXPECT_TRUE(qv::writeFileBytes(one, "new").ok());
    EXPECT_FALSE(qv::writeFileBytes(two, "new").ok());
    EXPECT_EQ(dir.read(u"QV000001.DIR/LAST.INI"_s), "new");
    EXPECT_EQ(dir.read(u"QV000002.DIR/LAST.INI"_s), OldBytes);
}

TEST(FileReplacement, TheNewFileKeepsTheOldPermissionBits)
{
    TempFolder dir;
    const QString file = dir.write(u"LAST.INI"_s, OldBytes);
    // 0640 differs from the usual default mode, so the test can tell whether the new file took the
    // old file's bits or the process's.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    ASSERT_TRUE(streamed(file, largeBytes()).ok());
    EXPECT_EQ(dir.read(u"LAST.INI"_s), largeBytes());
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    // Only the permission and special bits are compared; the file-type bits of st_mode are masked
    // off.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(leftovers(dir.root(), {u"LAST.INI"_s}), QStringList());
}

// A group other than made that this process may give its files: one of its supplementary groups,
// or, for the super-user, any other; nullopt when there is none.
std::optional<gid_t> secondGroup(gid_t made)
{
    // Given a size of zero, getgroups returns how many supplementary groups there are, or -1 on
    // error, which the max() below turns into an empty list.
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(size_t(std::max(count, 0)));
    // The second call must report the same count; if the groups changed between the two calls, the
    // list is not used.
    if (count > 0 && ::getgroups(count, groups.data()) == count) {
        for (const gid_t group : groups) {
            if (group != made)
                return group;
        }
    }
    // The super-user may give a file any group, so one that differs from made is chosen: 1, or 2
    // when made is 1.
    if (::geteuid() == 0)
        return made == 1 ? gid_t(2) : gid_t(1);
    return std::nullopt;
}

struct stat statOf(const QString& path)
{
    struct stat info{};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

// A file shared through its group keeps that group when it is replaced or copied over, and its
// permission bits with it (changing a file's group may clear its set-group-ID bit).
TEST(FileReplacement, TheNewFileKeepsTheOldGroup)
{
    TempFolder dir;
    const QString file = dir.write(u"LAST.INI"_s, OldBytes);
    const gid_t made = statOf(file).st_gid;
    const std::optional<gid_t> group = secondGroup(made);
    if (!group)
        GTEST_SKIP() << "this process belongs to no group but " << made << ", so no other group can be tried";
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), uid_t(-1), *group), 0);
    // The set-group-ID bit is set after chown, because changing the group may clear it.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 02770), 0);
    const QString source = dir.write(u"disk/LAST.INI"_s, "copied\r\n");
    // The copy's source gets different bits, 02750, so the checks below can tell which file's bits
    // the result took.
    ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 02750), 0);

    ASSERT_TRUE(streamed(file, largeBytes()).ok());
    EXPECT_EQ(dir.read(u"LAST.INI"_s), largeBytes());
    EXPECT_EQ(statOf(file).st_gid, *group);
    // After a replacement, both the group and all of 02770, set-group-ID included, come from the
    // file that was replaced.
    EXPECT_EQ(statOf(file).st_mode & 07777, 02770u);
    // A copy takes its source's bits, and the group of the file it replaces.
    ASSERT_TRUE(qv::copyFileKeepTime(source, file).ok());
    EXPECT_EQ(dir.read(u"LAST.INI"_s), "copied\r\n");
    EXPECT_EQ(statOf(file).st_gid, *group);
    // The copy took 02750 from its source but kept the group of the file it replaced.
    EXPECT_EQ(statOf(file).st_mode & 07777, 02750u);
    EXPECT_EQ(leftovers(dir.root(), {u"LAST.INI"_s}), QStringList());
}

TEST(FileReplacement, AReadOnlyFileOrAFolderIsNotReplaced)
{
    TempFolder dir;
    const QString file = dir.write(u"Locked.RPT"_s, OldBytes);
    // The file is read-only for every class of user, so the writes below must be refused with the
    // system's permission error and not go through by renaming over it.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    const qv::Status written = qv::writeFileBytes(file, "new");
    EXPECT_EQ(written.error().toStdString(), u"Cannot write %1: Permission denied"_s.arg(file).toStdString());
    EXPECT_EQ(dir.read(u"Locked.RPT"_s), OldBytes);
    // An append refuses it alike, the super-user's too.
    const qv::Status appended = qv::appendFileBytes(file, "added");
    EXPECT_EQ(appended.error().toStdString(), u"Cannot append to %1: Permission denied"_s.arg(file).toStdString());
    EXPECT_EQ(dir.read(u"Locked.RPT"_s), OldBytes);
    // A folder standing where the file should be is reported in words of the layer's own, not by a
    // system error.
    dir.mkdir(u"Folder.csv"_s);
    EXPECT_EQ(qv::writeFileBytes(dir.path(u"Folder.csv"_s), "x").error().toStdString(),
              u"Cannot write %1: it is a folder"_s.arg(dir.path(u"Folder.csv"_s)).toStdString());
}

TEST(FileReplacement, AFileLargerThanTheFileSizeLimitLeavesTheOldFile)
{
    TempFolder dir;
    const QString file = dir.write(u"QVNET.INI"_s, OldBytes);
    // The whole of the file in one write, and an INI write that reads the file first.
    const QString said = qv::test::runWithFileSizeLimit(1000, [&]() -> QString {
        return qv::writeFileBytes(file, largeBytes()).error() + u'\n' +
               qv::IniFile(file).write(u"MAIN"_s, u"LASTUSER"_s, QString(2000, u'x')).error();
    });
    EXPECT_EQ(said.toStdString(), u"Cannot write %1: File too large\nCannot write %1: File too large"_s.arg(file).toStdString());
    EXPECT_EQ(dir.read(u"QVNET.INI"_s), OldBytes);
    EXPECT_EQ(leftovers(dir.root(), {u"QVNET.INI"_s}), QStringList());
}

// An injected failure during an append: the step it strikes and the errno; the expected text comes
// from qt_error_string for that errno.
struct AppendCase
{
    const char* name;
    WriteStep step;
    int error;
};

TEST(FileAppend, AFailedAppendCutsTheFileBackToItsOldLength)
{
    const AppendCase cases[] = {
        {"write", WriteStep::Write, ENOSPC},
        {"fsync", WriteStep::Sync, EIO},
        {"close", WriteStep::Close, ENOSPC},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const QString file = dir.write(u"QVNOTES.TXT"_s, "first note\r\n");
        qv::Status appended;
        {
            // This fault covers only the append to the existing file, which must go back to its
            // single first line.
            const qv::test::WriteFault fault(c.step, c.error);
            appended = qv::appendTextLines(file, {u"second note"_s});
        }
        EXPECT_EQ(appended.error().toStdString(),
                  u"Cannot append to %1: %2"_s.arg(file, qt_error_string(c.error)).toStdString());
        EXPECT_EQ(dir.read(u"QVNOTES.TXT"_s), "first note\r\n");
        // A file the failed append would have made is not left behind.
        {
            // A second fault of the same kind strikes an append that would create
            // ImportResults.Txt, so a failed first append must remove the file it made.
            const qv::test::WriteFault fault(c.step, c.error);
            EXPECT_FALSE(qv::appendTextLines(dir.path(u"ImportResults.Txt"_s), {u"x"_s}).ok());
        }
        EXPECT_FALSE(QFileInfo::exists(dir.path(u"ImportResults.Txt"_s)));
    }
}

TEST(FileAppend, AnAppendThatCannotBeCutBackSaysSo)
{
    TempFolder dir;
    const QString file = dir.write(u"QVSETUP.DEF"_s, "\"MAIN\",\"STARTWINDOWS\",\"YES\"\r\n");
    // Two faults at once: the close fails, and so does the truncate that would undo the append, so
    // the message carries both reasons.
    const qv::test::WriteFault closing(WriteStep::Close, ENOSPC);
    const qv::test::WriteFault cutting(WriteStep::Truncate, EIO);
    const qv::Status appended = qv::appendTextLines(file, {u"\"MAIN\",\"STARTWINDOWS\",\"NO\""_s});
    // The old length is the size of the file's one line: 27 characters plus CRLF make 29 bytes.
    EXPECT_EQ(appended.error().toStdString(),
              u"Cannot append to %1: No space left on device; the file could not be cut back to its old "
              u"length of 29 bytes: Input/output error"_s.arg(file).toStdString());
}

TEST(FileAppend, AnAppendPastTheFileSizeLimitIsCutBack)
{
    TempFolder dir;
    const QString file = dir.write(u"ImportResults.Txt"_s, "Import of users.prn\r\n");
    // The 100-byte limit admits the 21-byte file but not a 300-character line added to it, so the
    // append fails and is cut back to 21 bytes.
    const QString said = qv::test::runWithFileSizeLimit(100, [&]() -> QString {
        return qv::appendTextLines(file, {QString(300, u'r')}).error();
    });
    EXPECT_EQ(said.toStdString(), u"Cannot append to %1: File too large"_s.arg(file).toStdString());
    EXPECT_EQ(dir.read(u"ImportResults.Txt"_s), "Import of users.prn\r\n");
}

// Appends that a later step of the same save undoes: the file goes back to the length it had, or
// away when it was not there.
TEST(FileAppend, AnAppendIsUndoneBackToWhereTheFileStood)
{
    TempFolder dir;
    const QString kept = dir.write(u"QVSETUP.DEF"_s, "\"MAIN\",\"STARTWINDOWS\",\"YES\"\r\n");
    const QString made = dir.path(u"QVNEW.DEF"_s);
    // Each append point is taken before appending: one at the existing file's length, and one for
    // a file that is not yet there.
    const qv::AppendPoint keptPoint = qv::appendPoint(kept);
    const qv::AppendPoint madePoint = qv::appendPoint(made);
    for (const QString& file : {kept, made})
        ASSERT_TRUE(qv::appendTextLines(file, {u"\"MAIN\",\"STARTWINDOWS\",\"NO\""_s}).ok());

    // Cutting back to the kept point restores the original line, while the point for the made file
    // removes that file.
    EXPECT_TRUE(qv::cutBack(keptPoint).ok());
    EXPECT_EQ(dir.read(u"QVSETUP.DEF"_s), "\"MAIN\",\"STARTWINDOWS\",\"YES\"\r\n");
    EXPECT_TRUE(qv::cutBack(madePoint).ok());
    EXPECT_FALSE(QFileInfo::exists(dir.path(u"QVNEW.DEF"_s)));

    // A fresh append gives cutBack something to undo, and the truncate fault below makes it fail
    // with a message of its own.
    ASSERT_TRUE(qv::appendTextLines(kept, {u"more"_s}).ok());
    const qv::test::WriteFault cutting(WriteStep::Truncate, EIO);
    EXPECT_EQ(qv::cutBack(keptPoint).error(), u"Cannot cut "_s + kept + u" back to its old length: Input/output error"_s);
}

TEST(FileCopy, AFailedCopyLeavesTheTargetAndASuccessfulOneKeepsTimeAndBits)
{
    TempFolder dir;
    const QString source = dir.write(u"disk/UPGRADE.DEF"_s, "new instructions\r\n");
    const QString target = dir.write(u"net/UPGRADE.DEF"_s, "old instructions\r\n");
    const QDateTime stamp(QDate(2001, 5, 6), QTime(7, 8, 9));
    {
        QFile in(source);
        // The time can be set only through an open device, so the file is opened for writing
        // before the chmod below makes it read-only.
        ASSERT_TRUE(in.open(QIODevice::ReadWrite) && in.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0444), 0);
    {
        // A failed fsync while writing the target is reported inside the copy's message, nested as
        // "Cannot copy" source, then "Cannot write" target, then the reason.
        const qv::test::WriteFault fault(WriteStep::Sync, ENOSPC);
        const qv::Status copied = qv::copyFileKeepTime(source, target);
        EXPECT_EQ(copied.error().toStdString(),
                  u"Cannot copy %1: Cannot write %2: No space left on device"_s.arg(source, target).toStdString());
        EXPECT_EQ(dir.read(u"net/UPGRADE.DEF"_s), "old instructions\r\n");
    }
    // As a copy replaces whatever was there, a read-only copy of an earlier upgrade is replaced.
    ASSERT_TRUE(qv::copyFileKeepTime(source, target).ok());
    ASSERT_TRUE(qv::copyFileKeepTime(source, target).ok());
    EXPECT_EQ(dir.read(u"net/UPGRADE.DEF"_s), "new instructions\r\n");
    // The target keeps the source's modification time, not the time of the copy.
    EXPECT_EQ(QFileInfo(target).lastModified(), stamp);
    // The mask keeps QFileInfo's user, group and other permission flags, and both files' flags are
    // compared.
    EXPECT_EQ(QFileInfo(target).permissions() & 0x0777, QFileInfo(source).permissions() & 0x0777);
    EXPECT_EQ(leftovers(dir.path(u"net"_s), {u"UPGRADE.DEF"_s}), QStringList());
}

TEST(TemporaryFiles, OnlyThisProgramsLeftoversOfEndedProcessesAreRemoved)
{
    TempFolder dir;
    // The temporary name this process would use for the report, which carries the process ID
    // between tildes.
    const QString ours = QFileInfo(qv::temporaryPathFor(dir.path(u"KeyboardAlerts.RPT"_s))).fileName();
    ASSERT_TRUE(qv::isTemporaryFileName(ours)) << ours.toStdString();
    ASSERT_TRUE(ours.contains(u'~' + QString::number(::getpid()) + u'~')) << ours.toStdString();
    const QString killed = QFileInfo(qv::test::killedSaveTemporary(dir.path(u"KeyboardAlerts.RPT"_s))).fileName();

    struct Left
    {
        QString name;
        int hours;
        bool removed;
    };
    // Each file has its age in hours and whether the sweep must remove it; only stale leftovers of
    // this program, on this machine and from ended processes, go.
    const QList<Left> files{
        {killed, 3, true},                                              // a save killed long ago
        {QString(killed).append(u"-journal"_s), 3, true},               // and its database journal
        {killed.chopped(7) + u"9.qvpart"_s, 0, false},                  // one still being written
        {ours, 3, false},                                               // this process's own
        {QString(killed).replace(u'~' + QString::fromLocal8Bit(program_invocation_short_name) + u'~', u"~vexlor~"_s),
         3, false},                                                     // another program's
        {u".KeyboardAlerts.RPT~otherhost~pellaxis~12~1.qvpart"_s, 3, false}, // another machine's
        {u"KeyboardAlerts.RPT"_s, 3, false},                            // data
    };
    for (const Left& f : files) {
        dir.write(f.name, "x");
        // Each file's age is set after it is written, since the write gives it the present time.
        ASSERT_TRUE(qv::test::setAgeInHours(dir.path(f.name), f.hours));
    }
    qv::removeStaleTemporaryFiles({dir.root()});
    for (const Left& f : files)
        EXPECT_EQ(QFileInfo::exists(dir.path(f.name)), !f.removed) << f.name.toStdString();
}

} // namespace

namespace {

// Every write into a folder, a replacement and an append alike, clears it of what this program's
// killed saves left there, by the rule above: the first write removes what is stale; one left
// too lately to be stale yet stays, and a later write removes it once it is.
TEST(TemporaryFiles, AWriteIntoAFolderRemovesWhatKilledSavesLeftThere)
{
    const struct
    {
        const char* name;
        std::function<qv::Status(const QString& path)> write;
    } writes[] = {
        {"replacement", [](const QString& path) { return qv::replaceFileBytes(path, "new\r\n"); }},
        {"append", [](const QString& path) { return qv::appendFileBytes(path, "more\r\n"); }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        TempFolder dir;
        const QString target = dir.path(u"QVSETUP.DEF"_s);
        // There are two leftovers of killed saves: one for the file written, and one for another
        // file in the same folder, which the sweep must reach too.
        const QString stale = qv::test::killedSaveTemporary(target);
        const QString recent = qv::test::killedSaveTemporary(dir.path(u"LAST.INI"_s));
        // The first is placed two hours old and the second just made, so only the first is stale
        // at the first write.
        ASSERT_TRUE(qv::test::placeLeftFiles({{stale, 2, true}, {recent, 0, false}}));

        ASSERT_TRUE(w.write(target).ok());
        EXPECT_FALSE(QFileInfo::exists(stale));
        EXPECT_TRUE(QFileInfo::exists(recent)) << "a save of moments ago may still be written";

        // Once the second leftover is two hours old, the next write removes it.
        ASSERT_TRUE(qv::test::setAgeInHours(recent, 2));
        ASSERT_TRUE(w.write(target).ok());
        EXPECT_FALSE(QFileInfo::exists(recent));
        // Nothing temporary remains, the write's own temporary included.
        EXPECT_EQ(qv::test::temporaryFilesIn(dir.root()), QStringList());
    }
}

} // namespace
