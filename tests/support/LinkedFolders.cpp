/*
 * Rearranges folders on disk for tests of sites whose folders are symbolic links. A folder can be
 * moved away and linked back, or a path replaced by a link. FolderSwap trades a folder and a link
 * at one name with renameat2 and tracks which of them stands there.
 */
#include "LinkedFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>

namespace qv::test {

namespace {

// Drops trailing slashes but keeps a lone "/", so "a/b//" becomes "a/b". A trailing slash would
// make the path name what a link points to rather than the link itself.
QString withoutSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

void moveAndLinkBack(const QString& path, const QString& outside)
{
    const QString from = withoutSlash(path);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(outside).path())) << outside.toStdString();
    ASSERT_TRUE(QDir().rename(from, outside)) << from.toStdString();
    ASSERT_TRUE(QFile::link(outside, from)) << from.toStdString();
}

void replaceWithLink(const QString& path, const QString& target)
{
    const QString at = withoutSlash(path);
    const QFileInfo info(at);
    // isSymLink is asked first because isDir follows links: a link to a folder would otherwise
    // have its target's contents removed recursively.
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        ASSERT_TRUE(QFile::remove(at)) << at.toStdString();
    } else if (info.exists()) {
        ASSERT_TRUE(QDir(at).removeRecursively()) << at.toStdString();
    }
    ASSERT_TRUE(QFile::link(withoutSlash(target), at)) << at.toStdString();
}

FolderSwap::FolderSwap(const QString& path, const QString& target)
    : m_path(withoutSlash(path)), m_aside(withoutSlash(path) + QStringLiteral(".aside"))
{
    EXPECT_TRUE(QFile::link(withoutSlash(target), m_aside)) << m_aside.toStdString();
}

FolderSwap::~FolderSwap()
{
    back();
    QFile::remove(m_aside);
}

void FolderSwap::exchange()
{
    const int done = ::renameat2(AT_FDCWD, QFile::encodeName(m_path).constData(), AT_FDCWD,
                                 QFile::encodeName(m_aside).constData(), RENAME_EXCHANGE);
    // ASSERT_EQ returns on failure, so m_linked and m_swaps change only after an exchange that
    // took place.
    ASSERT_EQ(done, 0) << m_path.toStdString() << ": " << std::strerror(errno);
    m_linked = !m_linked;
    ++m_swaps;
}

void FolderSwap::toLink()
{
    if (!m_linked)
        exchange();
}

void FolderSwap::back()
{
    if (m_linked)
        exchange();
}

} // namespace qv::test
