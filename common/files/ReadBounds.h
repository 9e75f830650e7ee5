#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace qv {

// How much of a file a program reads at most.
//
// Every name below NETDIR is outside input, and a workstation makes a sparse file of any size in a
// second (12 GB on 4 KB of disk). So every read of a file takes a bound: it reads at most bound + 1
// bytes, whatever the file's size said when it was opened, and a file that holds more (or grows
// past the bound while it is read) is refused, naming the file, its size and the bound. No reader
// holds or maps a file whole without one.
//
// The bounds, one per kind of file (docs/files.md lists them too):
struct ReadBound
{
    qint64 bytes = 0;  // the most the file may hold
    QStringView what;  // how a refusal calls the file: "a day log"
};

inline constexpr qint64 MegaByte = qint64(1) << 20;

// Alert and activity logs, in Tessaron, Vexlor and Pellaxis alike, so that the three agree on
// which logs there are.
inline constexpr ReadBound DayLogBound{64 * MegaByte, u"a day log"};
// Logos and other pictures.
inline constexpr ReadBound PictureBound{64 * MegaByte, u"a picture"};
// The notes logs (QVNOTES.TXT, PRNOTES.TXT, NOTES.LOG).
inline constexpr ReadBound NotesLogBound{64 * MegaByte, u"a notes log"};
// The newest part of a notes log over NotesLogBound that the notes window shows, read-only.
inline constexpr ReadBound NotesLogPartShown{1 * MegaByte, u"the part of a notes log shown"};
// Settings and the small text files beside them: LAST.INI, QVNET.INI, LOGCHECK.INI,
// QVSETUP.DEF, language files, list files, profiles, Tessaron.SET, UPDATED.DAT.
inline constexpr ReadBound SettingsBound{16 * MegaByte, u"a settings file"};

// A file size as refusals give it: "70 MB", "12 GB", "512 KB", "900 bytes"; in bytes when the
// rounded figure would read the same as bound's (64 MB and one byte).
QString fileSizeText(qint64 size, qint64 bound = -1);

// "<path> is <size>, more than the <bound> <what> may hold here": the words every refusal for size
// begins with (a reader adds what follows for it: "; it is not read.").
QString tooLargeText(const QString& path, qint64 size, const ReadBound& bound);

// Reads the file open at fd, from its start, up to the bound: at most
// bound.bytes + 1 bytes are read, whatever size the file had. A file that holds more is refused,
// "<path> is <size>, more than the <bound> <what> may hold here; it is not read.", and *error,
// when given, is EFBIG (one that says so when it is opened is refused without a byte read); a
// failed read names path and the system's reason. fd stays open.
Expected<QByteArray> readBounded(int fd, const QString& path, const ReadBound& bound, int* error = nullptr);

// The bytes read from files through the readers of the file layer in this process since it
// started: a test reads it before and after a step to see how much of a file was read.
qint64 bytesReadFromFiles();
// Adds n to that count: every reader of the file layer calls it for what it read.
void countBytesRead(qint64 n);

} // namespace qv
