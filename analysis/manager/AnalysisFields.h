#pragma once

// The value-by-value reading and writing that every analysis and batch layout shares. A layout is
// written once as a function template over the two: the reader takes each value from the file
// into the state, the writer each value of the state into the file, in the same order.

#include "AnalysisFile.h"
#include "common/ListInput.h"

#include <QList>
#include <optional>

namespace pellaxis {

// How many bits a stored number has: Integer for positions, counts, flags and options, Long for
// check-box states.
enum class Width
{
    Integer,
    Long
};

// Whether a value is always read, or only while the file has more.
enum class Guard
{
    Required,
    AtEnd
};

// A field's name in the reader's messages: the field, or entry `entry` (from 1) of a list field. A
// list may hold tens of thousands of entries, so an entry's name is only written out when a
// message needs it.
struct FieldName
{
    FieldName(const QString& name, int index = 0) : field(name), entry(index) {}
    QString text() const;

    const QString& field;
    int entry;
};

class FieldReader
{
public:
    // The file of a checked path, past its version line: a path refused by the name rule, a
    // missing or unreadable file, and a first value that is not the current version all fail.
    static FileResult<FieldReader> open(const FileResult<QString>& path);
    // The first failure, once one happened (later calls then do nothing).
    FileStatus status() const { return m_status; }
    bool atEnd() const { return m_reader.atEnd(); }

    FileStatus number(int& value, Width width, const FieldName& field);
    void number(std::optional<int>& value, Width width, const FieldName& field, Guard guard);
    void text(QString& value, const FieldName& field);
    void text(std::optional<QString>& value, const FieldName& field, Guard guard);
    // A text that must be one of the choices of its list: any other is refused, naming the file,
    // the line and the field, since a list cannot show it.
    void choice(QString& value, const QStringList& choices, const FieldName& field);
    // The kind line: the main tab, and the page's tab only for main tabs 0 to 3 (-1 otherwise).
    void kind(AnalysisKind& kind);
    // A count (Integer), then that many texts; a count of 0 or less reads none.
    void texts(QStringList& values, const QString& field);
    // A count, then that many selection flags.
    void flags(QList<int>& values, const QString& field);
    // The same for a count and flags read only while the file has more: the flags read are kept.
    void flags(std::optional<int>& count, QList<int>& values, const QString& field);

private:
    explicit FieldReader(qv::ListReader reader, QString path);
    bool failed() const { return !m_status.ok(); }
    bool absent(Guard guard, const FieldName& field);
    void fail(FileFault fault, const QString& message);

    qv::ListReader m_reader;
    QString m_path;
    FileStatus m_status;
};

class FieldWriter
{
public:
    // The file's name in messages that refuse a value it cannot hold.
    explicit FieldWriter(QString fileName = QStringLiteral("the analysis file"));

    FileStatus status() const { return m_status; }
    // Replaces the file whole, unless a value was refused. The program writes it on its own, by
    // the rules of OwnFiles.h: a link, what is not an ordinary file and the site's databases at
    // the name are refused, named and left as they are.
    FileStatus save(const QString& path, const qv::SiteDatabases& site) const;

    void number(const int& value, Width width, const QString& field);
    void number(const std::optional<int>& value, Width width, const QString& field, Guard guard);
    void text(const QString& value, const QString& field);
    void text(const std::optional<QString>& value, const QString& field, Guard guard);
    void choice(const QString& value, const QStringList& choices, const QString& field);
    void kind(const AnalysisKind& kind);
    void texts(const QStringList& values, const QString& field);
    void flags(const QList<int>& values, const QString& field);
    void flags(const std::optional<int>& count, const QList<int>& values, const QString& field);

private:
    bool writable(const QString& field);
    void fail(FileFault fault, const QString& message);

    QString m_fileName;
    qv::ListWriter m_writer;
    FileStatus m_status;
    QString m_endedAt; // the field whose absence ended the file, else empty
};

// The name of entry i (from 1) of a list field, for messages.
QString entryField(const QString& field, int index);

} // namespace pellaxis
