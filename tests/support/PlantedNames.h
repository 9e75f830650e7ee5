#pragma once

#include <QString>
#include <array>
#include <sys/types.h>

namespace qv::test {

// What a workstation can put at the name of a file the programs write on their own.
enum class AtName
{
    SymlinkToMaster,
    HardLinkToMaster,
    SymlinkToText,
    Pipe,
    Folder,
};

struct Planted
{
    const char* name;
    AtName at;
    const char* says; // what the refusal says after the path
};

inline constexpr std::array<Planted, 5> PlantedCases = {{
    {"symbolic link to the user database", AtName::SymlinkToMaster, " is a link to "},
    {"hard link to the user database", AtName::HardLinkToMaster, " is the site's user database"},
    {"symbolic link to a text file", AtName::SymlinkToText, " is a link to "},
    {"named pipe", AtName::Pipe, " is a named pipe, not a file"},
    {"folder", AtName::Folder, " is a folder"},
}};

// Puts at path what `at` names: master is the site's user database, text an ordinary file beside
// it; fails the running test when it cannot.
void plant(AtName at, const QString& path, const QString& master, const QString& text);
// Takes away what was planted at path.
void unplant(AtName at, const QString& path);

// The kind of what stands at path, a link not followed (the S_IFMT bits of lstat()).
mode_t kindAt(const QString& path);
// The inode of the file at path, a link followed.
ino_t inodeOf(const QString& path);

} // namespace qv::test
