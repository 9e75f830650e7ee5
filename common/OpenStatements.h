#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

namespace qv {

// Statements left open between events. A statement that has been stepped and is neither read to
// its end nor reset or finished keeps SQLite's shared lock on its database file for as long as it
// stays so: while a window waits for the user, no other program could write the file. Every
// connection the programs open (Database) is noted here, with the thread that opened it, so that
// such statements can be found.

// Notes a connection once it is open, and lets it go before it closes.
void noteConnectionOpened(const QString& connectionName, sqlite3* handle, const QString& path);
void noteConnectionClosed(const QString& connectionName);

// The busy statements on the connections this thread opened, each as "<database file>: <SQL>".
QStringList busyStatements();
// Whether a connection this thread opened holds a lock on its file that another connection of the
// thread would wait for: an open transaction or a busy statement.
bool holdsDatabaseLocks();

// From now on, each time this thread's event loop is about to wait for events, calls report with
// the busy statements when there are any; the same statements are reported once, again only
// after a wait without any. Needs the thread's event dispatcher (the application made first);
// returns the connection that runs the check.
QMetaObject::Connection checkStatementsAtEachWait(const std::function<void(const QStringList&)>& report);

// The programs' check: in a debug build a statement left busy when the event loop waits stops
// the program, naming the statement; other builds check nothing.
void checkStatementsInDebugBuild();

} // namespace qv
