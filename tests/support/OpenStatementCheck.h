#pragma once

namespace qv::test {

// Every test executable checks, each time the event loop is about to wait, that no statement is
// left open on a database connection of the thread (qv::busyStatements): a statement left open
// fails the running test, naming it. Installed by the tests' main().
void checkStatementsAtEachWait();

// Fails the running test naming each statement left open now, as that check would when the
// window's handler returned to the event loop.
void expectNoOpenStatement();

// Returns to the event loop once, as after a window's handler, and waits there a moment: the
// check above runs, and pending events are handled.
void returnToEventLoop();

} // namespace qv::test
