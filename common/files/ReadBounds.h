#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <limits>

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
// The most memory a picture read within PictureBound may take once decoded (four bytes a pixel):
// Qt's own default for an image it reads, said here so that a picture past it is refused with its
// size instead of decoded to nothing.
inline constexpr qint64 PictureMemoryBound = 256 * MegaByte;
// The notes logs (QVNOTES.TXT, PRNOTES.TXT, NOTES.LOG).
inline constexpr ReadBound NotesLogBound{64 * MegaByte, u"a notes log"};
// The newest part of a notes log over NotesLogBound that the notes window shows, read-only.
inline constexpr ReadBound NotesLogPartShown{1 * MegaByte, u"the part of a notes log shown"};
// Settings and the small text files beside them: LAST.INI, QVNET.INI, LOGCHECK.INI,
// QVSETUP.DEF, profiles, Tessaron.SET, UPDATED.DAT, Vexlor's settings, INIPATH.TXT, MASTER.ALT,
// LANGUAGE.SET and the other files of one line or one value.
inline constexpr ReadBound SettingsBound{16 * MegaByte, u"a settings file"};
// Language files: every text of a program and its translation, some hundred kilobytes.
inline constexpr ReadBound LanguageFileBound{16 * MegaByte, u"a language file"};
// List files read whole as records: the networks list, the user import and user-definition
// files, the data-item dictionary. 16 MB holds some 100,000 user records, far more than a site
// has users to import at once.
inline constexpr ReadBound ListFileBound{16 * MegaByte, u"a list file"};
// Tessaron's claim on the history database (TALYDATA.JOB): three short lines naming a machine, a
// process and a time.
inline constexpr ReadBound JobClaimBound{64 * 1024, u"a job claim"};
// The lock that keeps a second copy of the console, Pellaxis or Vexlor from running: five short
// lines naming a process, a program and a machine.
inline constexpr ReadBound RunLockBound{64 * 1024, u"a lock file"};
// Saved analyses and batches (.RPT, .RPB). The largest the analysis manager writes, every text its
// boxes take at their longest (500 definition cells, titles and filters of 32,767 characters) and
// 32,767 group names of a file name's length, is 24 MB; it writes none over this bound.
inline constexpr ReadBound AnalysisFileBound{64 * MegaByte, u"an analysis file"};
// Graph settings files (.gsp). The largest section a graph writes at its own limits (1,000,000
// values, 100,000 labels or legends of 252 characters) is 63 MB; the bound leaves room for the
// other sections a saved analysis's file keeps.
inline constexpr ReadBound GraphFileBound{128 * MegaByte, u"a graph settings file"};
// Report files (.Rep, the previews), read in pieces: every count a file declares is checked
// against the bytes left before anything is taken for it, so a file costs the memory of the report
// it holds. The largest the programs write is the alert-log detail report of a day log at its
// bound: 384 MB at the most rows a report file holds (2^24, each a line of the log whose bytes take
// three bytes each as UTF-8), 196 MB for one a report file can show whole; a logo adds at most 64 MB.
inline constexpr ReadBound ReportFileBound{512 * MegaByte, u"a report file"};

// No bound: a copy of a file that no workstation puts where it is read (an install disk's files, a
// network's user database the administrator lists), taken whole (see copyFileKeepTime).
inline constexpr ReadBound WholeFile{std::numeric_limits<qint64>::max() - 1, u"a file"};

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

// Reads up to want bytes of the file open at fd, from offset on, into into: until want bytes are
// read or the file ends, reading on after an interrupted or short read. Gives the bytes read; a
// read the system failed stops it, with *error (when given) its error number, else 0. What it
// reads is counted (bytesReadFromFiles).
qint64 readAt(int fd, char* into, qint64 want, qint64 offset, int* error = nullptr);

// The bytes read from files through the readers of the file layer in this process since it
// started: a test reads it before and after a step to see how much of a file was read.
qint64 bytesReadFromFiles();
// Adds n to that count: every reader of the file layer calls it for what it read.
void countBytesRead(qint64 n);

// For tests: step is called by the bounded readers with the path of the file read, once the file
// is open and its size looked at, before its bytes are read (nothing when step is empty). A test
// grows the file there, as a workstation may while a program reads it.
void setAfterSizeLookedAt(std::function<void(const QString& path)> step);
// Called by every bounded reader at that point.
void afterSizeLookedAt(const QString& path);

} // namespace qv
