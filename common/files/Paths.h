#pragma once

#include "common/Result.h"
#include "ReadBounds.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// A stored path's text as the file system takes it: every '\' becomes '/'.
QString localPath(const QString& stored);

// A stored NETDIR as a folder of the file system: '/' separators, ending with '/' unless empty;
// '//', '/./' and a final '/.' are one folder, as the system takes them.
QString netDirFolder(const QString& netDir);

// The path of an existing file or folder ('\' taken as '/'; '//', '/./' and a final '/.' taken as
// the system takes them): each component is found without regard to letter case when the exact
// name is missing. When some component does not exist, the rest is kept as given (so new files
// get the caller's spelling).
QString resolvePath(const QString& path);

// An absolute, clean path with every existing part's symbolic links followed (each component
// found as resolvePath finds it), so that two spellings of one place compare equal.
QString realPath(const QString& path);

// Hidden files are dot-files.
bool isHiddenName(const QString& fileName);
// An existing ordinary file (hidden ones count only when includeHidden).
bool fileExists(const QString& path, bool includeHidden = false);
bool folderExists(const QString& path);

// What a copy takes from its source.
enum class CopySource
{
    AnyFile,      // the file at the name, a link followed
    OrdinaryOnly, // an ordinary file only: a link, pipe, device, socket or folder at the name is
                  // named ("Cannot copy <path>: it is a link to <target>") and nothing is copied
};

// Copies a file keeping its last-write time and permission bits, replacing a file at the target
// through a FileReplacement: a copy that fails leaves the target as it was. What stands at the
// target is judged by the one rule of saves (WriteTarget, FolderWalk.h). Fails when source and target are the same file.
// A source that is not there is "Cannot copy <path>: the file does not exist"; one that is there
// but no file is named for what it is. The copy is copyOpenFile's (FileCopy.h): holes stay holes,
// and a file over bound is not copied, named. A copy of a file that a workstation can put where it
// is read passes the bound of its kind; without one (the files an administrator's install disk or
// network brings) the file is taken whole.
Status copyFileKeepTime(const QString& source, const QString& target, CopySource from = CopySource::AnyFile,
                        const ReadBound& bound = WholeFile);
// The same for the entry name of the folder open at dirFd (path names it in messages), an ordinary
// file only, as CopySource::OrdinaryOnly takes it: what is copied is that folder's file, never what
// a link at the name, or the path looked up again, leads to. bound: see userFileBound (FileCopy.h).
Status copyFileKeepTimeAt(int dirFd, const QByteArray& name, const QString& path, const QString& target,
                          const ReadBound& bound);

// The names of a folder's entries: ordinary files (hidden ones too), or sub-folders, sorted by
// name without regard to case.
QStringList listFiles(const QString& folder);
QStringList listFolders(const QString& folder);

// A folder's entries listed once, to find many names in it the way resolvePath finds the last
// component of a path in that folder: the exact name when it exists (links followed), else the
// first entry, in name order, named alike without regard to case. A folder that cannot be listed
// holds nothing.
class FolderListing
{
public:
    explicit FolderListing(const QString& folder);
    // The entry resolvePath(folder + '/' + name) reaches, or nullptr when it reaches none.
    const QFileInfo* find(const QString& name) const;
    // Whether any entry is a symbolic link: when none is, no name reaches one.
    bool holdsLinks() const { return m_holdsLinks; }

private:
    QList<QFileInfo> m_entries;                      // in the order resolvePath searches them
    QHash<QString, QList<qsizetype>> m_byFoldedName; // positions in m_entries, by case-folded name
    bool m_holdsLinks = false;
};

// True when path, once resolved (symbolic links followed), lies inside folder or is folder itself.
bool isInside(const QString& path, const QString& folder);

} // namespace qv
