#pragma once

#include "Result.h"
#include "common/files/FolderWalk.h"
#include "common/files/ReadBounds.h"
#include "common/files/SiteDatabases.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

// One value to write: the key of a section.
struct IniEntry
{
    QString section;
    QString key;
    QString value;
};

// An INI file with the profile-function semantics the programs rely on:
// section and key compared without regard to case, first match wins, value trimmed,
// at most MaxValueLength characters read, the default when file, section or key is missing.
// A write replaces the value in place, or appends the key to its section, or the section to
// the file, keeping every other line byte for byte, and replaces the file whole.
// Files are read as windows-1252; new lines are written in windows-1252 ending with CR LF.
// A path without any folder lies in defaultIniFolder() (see IniFolder.h); every path is resolved
// without regard to case.
class IniFile
{
public:
    static constexpr int MaxValueLength = 254;
    // The default every read of the suite passes; callers turn it into an empty value.
    static inline const QString NotUsed = QStringLiteral("Not Used");

    // Reads at most bound (see ReadBounds.h): a file over it is refused by every step, naming its
    // size and the bound; a write never replaces a file it could not read.
    explicit IniFile(QString path, const ReadBound& bound = SettingsBound);

    const QString& path() const { return m_path; }

    // Makes this a file the program writes on its own in NETDIR or a user folder (a user's
    // LAST.INI): every write reads and replaces it by the rules of OwnFiles.h, so that a link at
    // the name, what is not an ordinary file, a file holding a NUL byte and the site's databases
    // are refused and left as they are. Each write opens the file's folder once and reads and
    // replaces the file through that one handle.
    IniFile& ownFile(SiteDatabases site)
    {
        m_own = std::move(site);
        return *this;
    }
    // The same for the file of this name in a folder the caller opened for a save of several files
    // (see placeIn): its reads and writes all go through that folder's handle, whatever is put at
    // the folder's path meanwhile.
    IniFile& ownFileIn(const WriteFolder& folder, SiteDatabases site);

    // The key's value; defaultValue when the file, its section or the key is missing. A file that is
    // there and cannot be read (over its bound, not an ordinary file, not readable) is refused: the
    // failure names it and why, for the caller to say. A refusal is never read as the default.
    Expected<QString> read(const QString& section, const QString& key, const QString& defaultValue = NotUsed) const;
    // Fails for a section, key or value holding CR or LF, for an empty section or key name, for
    // names that no read could find again (blanks around a name, a ']' in a section, a '=' in a
    // key, a key beginning with ';' or '['), for a character windows-1252 has no byte for (named in
    // the failure), and when the file cannot be written (a read-only
    // file, a missing folder, a folder in its place).
    Status write(const QString& section, const QString& key, const QString& value) const;
    // Writes the entries as that many writes in their order would, reading the file once and
    // replacing it once. An entry a write would refuse fails the whole batch before the file is
    // touched, and the failure names it.
    Status writeAll(const QList<IniEntry>& entries) const;

    // Every key of the first section of that name, in file order, read with the rules of read()
    // (a key that appears twice gives its first value). Fails when the file cannot be read or
    // holds no such section.
    Expected<QList<IniEntry>> readSection(const QString& section) const;
    // Calls visit with the key and value of every key line of the first section of that name, in
    // file order, read with the rules of read() but with repeated keys too; the views are valid
    // during the call only. Fails as readSection() does. For files too large to copy first.
    Status visitSection(const QString& section,
                        const std::function<void(QStringView key, QStringView value)>& visit) const;
    // Replaces the first section of that name with the entries (appending the section when it is
    // missing), keeping every other line byte for byte; refuses what write() refuses.
    Status replaceSection(const QString& section, const QList<IniEntry>& entries) const;
    // Writes the file anew holding this one section alone: whatever was at the name is neither read
    // nor kept, and is replaced whole. Refuses what write() refuses, before anything is written.
    Status replaceWithSection(const QString& section, const QList<IniEntry>& entries) const;

private:
    // The file's bytes; nullopt when nothing is at its name (nor its folder).
    Expected<std::optional<QByteArray>> bytesIfThere() const;
    // The place of the file for a write of the program's own: in the folder given to ownFileIn,
    // else in its folder opened now.
    WritePlace ownPlace() const;
    // The file's bytes read through the folder given to ownFileIn, as a write would find them.
    Expected<QByteArray> readInFolder() const;
    // Reads the file, lets change make the new content from what it held (empty for a new file)
    // and replaces the file with it: a file of the program's own is read and replaced through one
    // opening of its folder. A file that may not be rewritten (read-only, over the bound, refused
    // by OwnFiles.h) is refused before anything is written.
    Status rewrite(const std::function<QByteArray(const QByteArray& old)>& change) const;

    QString m_path;
    ReadBound m_bound;
    std::optional<SiteDatabases> m_own;
    std::shared_ptr<const WriteFolder> m_folder; // the folder given to ownFileIn
};

// A key to look up: the key of a section.
struct IniKey
{
    QString section;
    QString key;
};

// What IniFile::read() gives for each of the keys, read from the bytes of an INI file in one pass
// over them whatever the number of keys (a file read once, where reading it once per key would
// read a large file many times); nullopt for a key the bytes lack, or whose section they lack.
QList<std::optional<QString>> iniValuesIn(QByteArrayView bytes, const QList<IniKey>& keys);

// The console's reading rule: an empty value, a missing key and a value that begins
// with "Not Used" all read as ""; a file that cannot be read is refused as IniFile::read() refuses it.
Expected<QString> readIniValue(const IniFile& file, const QString& section, const QString& key);
// The same rule for a value already read (a missing one passed as empty).
QString iniValueOrEmpty(const QString& value);

} // namespace qv
