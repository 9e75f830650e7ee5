#pragma once

#include <QString>

namespace qv::test {

// Moves the folder at path to outside (a path that does not exist yet, on the same disk) and puts
// a symbolic link to it at path, as a site that keeps user folders on another disk does. Fails
// the running test when it cannot.
void moveAndLinkBack(const QString& path, const QString& outside);

// Puts a symbolic link to target at path in place of what stood there (a folder and what it
// holds go). Fails the running test when it cannot.
void replaceWithLink(const QString& path, const QString& target);

// A folder and a symbolic link to target, exchanged at the folder's name in one step each way (as
// a workstation account can with renameat2): its name never stands empty. The folder waits at
// the name + ".aside" while the link stands at its name; when the swap goes, the folder is back
// and the link is gone.
class FolderSwap
{
public:
    FolderSwap(const QString& path, const QString& target);
    ~FolderSwap();
    FolderSwap(const FolderSwap&) = delete;
    FolderSwap& operator=(const FolderSwap&) = delete;
    // Puts the link at the folder's name, or the folder back; fails the running test when it cannot.
    void toLink();
    void back();
    bool isLinked() const { return m_linked; }
    int swaps() const { return m_swaps; }

private:
    void exchange();

    QString m_path;
    QString m_aside;
    bool m_linked = false;
    int m_swaps = 0;
};

} // namespace qv::test
