#pragma once

#include "common/files/Paths.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace pellaxis {

struct ProgramState;

// The format version that opens every analysis file (.RPT) and batch file (.RPB).
inline constexpr int CurrentAnalysisFileVersion = 1;

// The messages the manager shows for its files.
inline const QString OlderVersionMessage =
    QStringLiteral("This analysis was created with an older version.  Cannot load.");
inline const QString FileNotFoundMessage = QStringLiteral("File cannot be found.");
inline const QString BatchSavedMessage = QStringLiteral("Your analysis batch was saved.");

// Which analysis: the report editor's main tab (ReportTab) and the tab of its page (ReportSubTab).
// (0,0) alert-log detail, (0,1) activity-log detail, (1,0) log-file summary, (2,0) group activity,
// (2,1) group time series, (3,0) posture, (3,1) discomfort, (3,2) system usage.
struct AnalysisKind
{
    int ReportTab = 0;
    int ReportSubTab = 0;
    friend bool operator==(const AnalysisKind&, const AnalysisKind&) = default;
};

// Why an analysis or batch file was not read or written.
enum class FileFault
{
    None,
    BadName,      // the name breaks the name rule
    Missing,      // no such file
    Unreadable,   // the file exists but cannot be read, or a value cannot be taken
    OtherVersion, // the first value is not the current version (error() is OlderVersionMessage)
    CutShort,     // the file ends before a value the kind needs (error() names the line)
    BadText,      // a text cannot be written: it holds a double quote or a line break
    WriteFailed,  // the file cannot be written
    BadValue,     // a state to write lacks a value its kind always holds, or one is out of range
};

// Ok, or a fault with a message that names the file, the name or the field.
class FileStatus
{
public:
    FileStatus() = default;
    static FileStatus failure(FileFault fault, QString message)
    {
        FileStatus s;
        s.m_fault = fault;
        s.m_error = std::move(message);
        return s;
    }
    bool ok() const { return m_fault == FileFault::None; }
    explicit operator bool() const { return ok(); }
    FileFault fault() const { return m_fault; }
    QString error() const { return m_error; }

private:
    FileFault m_fault = FileFault::None;
    QString m_error;
};

// A value read from a file, or why there is none.
template <class T> class FileResult
{
public:
    FileResult(T value) : m_value(std::move(value)) {}
    FileResult(FileStatus failed) : m_status(std::move(failed)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T value() && { return std::move(*m_value); }
    const T& operator*() const& { return *m_value; }
    const T* operator->() const { return &*m_value; }
    T* operator->() { return &*m_value; }
    FileFault fault() const { return m_status.fault(); }
    QString error() const { return m_status.error(); }
    const FileStatus& status() const { return m_status; }

private:
    std::optional<T> m_value;
    FileStatus m_status;
};

// The name rule of analyses, batches and batch items: not blank, no '/', '\', '"' or control
// character, and the file it names (netFolder + name + extension) lies inside netFolder. Blanks
// and dots are allowed and the name is used as given, untrimmed.
FileStatus CheckAnalysisName(const QString& netFolder, const QString& name, const QString& extension);

// The name rule for many names in one folder, such as a batch's entries: the verdicts and
// messages of CheckAnalysisName, with the folder listed once instead of searched for each name.
class AnalysisNameRule
{
public:
    explicit AnalysisNameRule(const QString& netFolder);
    FileStatus check(const QString& name, const QString& extension) const;

private:
    QString m_netFolder;
    std::optional<qv::FolderListing> m_listing; // none: each name is checked on its own
};

// Whether an analysis may be saved under the name: a batch lists analyses by name in its file,
// which holds windows-1252 text, so a name with a character that code page lacks could never go
// into a batch. The refusal names the first such character.
FileStatus CheckSavedAnalysisName(const QString& name);

// The name of an analysis or batch as its existing file at path is named on disk: the file's name
// without its extension (".RPT", ".RPB").
QString NameOnDisk(const QString& path);

// The files of an analysis or a batch in NETDIR (netFolder ends with '/'), the name checked by
// the name rule; an existing file is found without regard to letter case.
FileResult<QString> AnalysisFilePath(const QString& netFolder, const QString& name);  // <name>.RPT
FileResult<QString> AnalysisGraphPath(const QString& netFolder, const QString& name); // <name>.gsp
FileResult<QString> BatchFilePath(const QString& netFolder, const QString& name);     // <name>.RPB

// The version and kind lines of a saved analysis: the manager chooses the reader by them.
FileResult<AnalysisKind> ReadAnalysisKind(const QString& netFolder, const QString& name);

// The name a reader reads: with Mode -2 the batch item (and Mode becomes -1 in the caller's
// variable), otherwise the text of the analysis name field.
QString AnalysisReadName(int& Mode, const QString& comboReportsText, const QString& batchItemName);
// The read epilogue: LastAnalysisName of the current kind becomes the name field's text (Mode
// not 0, a batch item included) or empty (Mode 0).
void SetLastAnalysisName(ProgramState& state, int Mode, const QString& comboReportsText);

// The save epilogue's list rule: unless an entry equals name exactly (letter case counts), name
// is appended; true when it was.
bool AddSavedName(QStringList& names, const QString& name);
// The message a save of the kind ends with; empty for a kind that cannot be saved.
QString SavedMessage(const AnalysisKind& kind);

// The logo a reader leaves: an empty path takes the default logo, and so does a path where nothing
// stands (a logo that is there and cannot be read is kept, and said when a report would show it).
QString RestoredLogoPath(const QString& logoPath, const QString& defaultLogoPath);

} // namespace pellaxis
