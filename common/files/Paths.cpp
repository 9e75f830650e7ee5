/*
 * Maps stored path text onto what the file system holds. Backslashes become slashes, empty steps
 * are squeezed out, and each missing component is looked up without regard to case; once a
 * component is absent, the rest is kept as given. realPath builds on resolvePath: it follows links
 * through the part that exists and appends the rest, and isInside and copyFileKeepTime compare
 * such real paths. FolderListing lists a folder once and indexes it by a case-folded key, so many
 * lookups pick what resolvePath would pick without listing the folder again.
 */
#include "Paths.h"

#include "FileCopy.h"
#include "FileOpen.h"
#include "FileReplacement.h"
#include "FolderWalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// Hidden and system entries can match a name, but '.' and '..' never do.
constexpr QDir::Filters EveryEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// The entry of folder named like name without regard to case, or an empty text.
QString findWithoutCase(const QString& folder, const QString& name)
{
    const QDir dir(folder.isEmpty() ? u"."_s : folder);
    // Sorted by name, so among entries differing only in case the first in name order wins;
    // FolderListing lists in the same order to agree.
    const QStringList entries = dir.entryList(EveryEntry, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

// A key shared by every two names that compare equal without regard to case: each code point
// folded as that comparison folds it.
QString foldedKey(const QString& name)
{
    // ASCII, the usual name, folds to its lower case without a look-up or a copy in UCS-4.
    QString key = name;
    bool ascii = true;
    for (QChar& c : key) {
        // Past ASCII, plain lower-casing would not fold as Qt::CaseInsensitive does, so the quick
        // pass stops. For example, "ReadMe.TXT" gives "readme.txt" here.
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    if (ascii)
        return key;
    key.clear();
    key.reserve(name.size());
    // Going through UCS-4 folds a surrogate pair as one code point.
    for (const uint c : name.toUcs4())
        key += QChar::fromUcs4(QChar::toCaseFolded(char32_t(c)));
    return key;
}

} // namespace

QString localPath(const QString& stored)
{
    QString path = stored;
    path.replace(u'\\', u'/');
    return path;
}

namespace {

// A local path with '//' and '/./' made one '/' and a final '/.' cut to '/', as the system reads
// them; '..' stays (it means what the links on the way make of it).
QString withoutEmptySteps(QString path)
{
    // Most paths hold no empty step and are returned without a copy.
    if (!path.contains(u"//"_s) && !path.contains(u"/./"_s) && !path.endsWith(u"/."_s))
        return path;
    // One replace of "a///b" leaves "a//b", so the loop runs until none is left. Likewise
    // "a/././b" becomes "a/./b", then "a/b".
    while (path.contains(u"//"_s))
        path.replace(u"//"_s, u"/"_s);
    while (path.contains(u"/./"_s))
        path.replace(u"/./"_s, u"/"_s);
    // Chopping only the dot keeps the slash, so "dir/." becomes "dir/".
    if (path.endsWith(u"/."_s))
        path.chop(1);
    // "./x" becomes "x", but a bare "./" stays.
    if (path.startsWith(u"./"_s) && path.size() > 2)
        path.remove(0, 2);
    return path;
}

} // namespace

QString netDirFolder(const QString& netDir)
{
    QString folder = withoutEmptySteps(localPath(netDir));
    // The trailing slash lets callers append a file name directly.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString resolvePath(const QString& path)
{
    const QString local = withoutEmptySteps(localPath(path));
    // A path that already exists is returned as is, without listing any folder.
    if (local.isEmpty() || QFileInfo::exists(local))
        return local;
    const QStringList parts = local.split(u'/');
    // For an absolute path the first split part is empty, so it is skipped and the root slash is
    // kept.
    QString resolved = local.startsWith(u'/') ? u"/"_s : QString();
    for (qsizetype i = local.startsWith(u'/') ? 1 : 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        QString found;
        // A part that exists as spelled is taken without listing its folder. For example, with
        // "/data/logs" on disk, "/Data/LOGS/new.log" gives "/data/logs/new.log", the missing name
        // kept as given.
        if (part.isEmpty() || part == u"."_s || part == u".."_s || QFileInfo::exists(resolved + part))
            found = part;
        else
            found = findWithoutCase(resolved, part);
        if (found.isEmpty()) {
            // The rest does not exist: keep it as given.
            return resolved + parts.mid(i).join(u'/');
        }
        resolved += found;
        if (i + 1 < parts.size())
            resolved += u'/';
    }
    return resolved;
}

QString realPath(const QString& path)
{
    // Made absolute and cleaned first, so '..' is collapsed as text before any link is followed.
    QString existing = QDir::cleanPath(QFileInfo(resolvePath(path)).absoluteFilePath());
    QString rest;
    // canonicalFilePath is empty for a missing path, so this walks up to an existing prefix. For
    // example, "/a/b/new/x" with only "/a/b" existing gives existing "/a/b" and rest "/new/x".
    while (!QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(u'/');
        // With no existing prefix below the root, the cleaned text is returned without following
        // links.
        if (slash <= 0)
            return QDir::cleanPath(existing + rest);
        rest = existing.mid(slash) + rest;
        existing = existing.left(slash);
    }
    return QDir::cleanPath(QFileInfo(existing).canonicalFilePath() + rest);
}

bool isHiddenName(const QString& fileName)
{
    return fileName.startsWith(u'.');
}

bool fileExists(const QString& path, bool includeHidden)
{
    const QFileInfo info(resolvePath(path));
    return info.isFile() && (includeHidden || !isHiddenName(info.fileName()));
}

bool folderExists(const QString& path)
{
    return QFileInfo(resolvePath(path)).isDir();
}

Status copyFileKeepTime(const QString& source, const QString& target, CopySource rule, const ReadBound& bound)
{
    const QString from = resolvePath(source);
    const QString to = resolvePath(target);
    const bool followLink = rule == CopySource::AnyFile;
    const OpenedFile opened = openFileForReading(from, followLink);
    if (opened.fd < 0) {
        if (opened.error == ENOENT)
            return Status::failure(u"Cannot copy %1: the file does not exist"_s.arg(from));
        return Status::failure(u"Cannot copy %1: %2"_s.arg(from, opened.why));
    }
    // Comparing real paths catches two spellings of one file and a link to it. The descriptor is
    // closed here because copyOpenFile is not reached.
    if (realPath(from) == realPath(to)) {
        ::close(opened.fd);
        return Status::failure(u"Cannot copy %1 onto itself"_s.arg(from));
    }
    return copyOpenFile(opened.fd, from, to, bound);
}

Status copyFileKeepTimeAt(int dirFd, const QByteArray& name, const QString& path, const QString& target,
                          const ReadBound& bound)
{
    const QString to = resolvePath(target);
    const OpenedFile opened = openFileForReadingAt(dirFd, name, path, false);
    if (opened.fd < 0) {
        struct stat there{};
        // After a failed open, the name itself is examined without following a link, to say
        // whether it is missing, a link or another kind of entry.
        const bool found = ::fstatat(dirFd, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0;
        if (!found && opened.error == ENOENT)
            return Status::failure(u"Cannot copy %1: the file does not exist"_s.arg(path));
        if (found && S_ISLNK(there.st_mode))
            return Status::failure(u"Cannot copy %1: it is %2"_s.arg(path, linkKindAt(dirFd, name)));
        if (found && !S_ISREG(there.st_mode))
            return Status::failure(u"Cannot copy %1: it is %2"_s.arg(path, notAFileKind(there.st_mode)));
        return Status::failure(u"Cannot copy %1: %2"_s.arg(path, opened.status.error()));
    }
    struct stat source{};
    struct stat there{};
    // stat follows a link at the target, so a target reaching the opened source by any route is
    // refused by device and inode.
    if (::fstat(opened.fd, &source) == 0 && ::stat(QFile::encodeName(to).constData(), &there) == 0 &&
        source.st_dev == there.st_dev && source.st_ino == there.st_ino) {
        ::close(opened.fd);
        return Status::failure(u"Cannot copy %1 onto itself"_s.arg(path));
    }
    return copyOpenFile(opened.fd, path, to, bound);
}

QStringList listFiles(const QString& folder)
{
    return QDir(resolvePath(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

QStringList listFolders(const QString& folder)
{
    return QDir(resolvePath(folder))
        .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

FolderListing::FolderListing(const QString& folder)
{
    // Same filters and order as findWithoutCase, so each key's positions are in name order.
    m_entries = QDir(folder.isEmpty() ? u"."_s : folder).entryInfoList(EveryEntry, QDir::Name);
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        m_byFoldedName[foldedKey(m_entries.at(i).fileName())].append(i);
        m_holdsLinks = m_holdsLinks || m_entries.at(i).isSymLink();
    }
}

const QFileInfo* FolderListing::find(const QString& name) const
{
    const auto alike = m_byFoldedName.constFind(foldedKey(name));
    if (alike == m_byFoldedName.cend())
        return nullptr;
    // Prefers the exact name, but only if exists() holds through links, as QFileInfo::exists does
    // in resolvePath.
    for (const qsizetype i : *alike) {
        const QFileInfo& entry = m_entries.at(i);
        if (entry.fileName() == name && entry.exists())
            return &entry;
    }
    // Otherwise the first entry alike in name order is taken, as findWithoutCase would.
    for (const qsizetype i : *alike) {
        if (m_entries.at(i).fileName().compare(name, Qt::CaseInsensitive) == 0)
            return &m_entries.at(i);
    }
    return nullptr;
}

bool isInside(const QString& path, const QString& folder)
{
    const QString inner = realPath(path);
    QString outer = realPath(folder);
    if (inner == outer)
        return true;
    // The appended slash keeps "/data/logs2" from counting as inside "/data/logs".
    if (!outer.endsWith(u'/'))
        outer += u'/';
    return inner.startsWith(outer);
}

} // namespace qv
