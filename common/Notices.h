#pragma once

#include <QString>
#include <functional>

namespace qv {

class Prompter;

// Messages the common layer has to give while no window asked it anything: a file it set aside
// on its own, for example. A program's main() installs the channel once (showNoticesThrough);
// until then, and in tools, a notice goes to the program's warning output.

// What carries a notice to the user. It is called on the thread that met the cause, possibly
// from inside the database engine: it must neither block nor use a database.
using NoticeSink = std::function<void(const QString& text)>;

// Makes sink the channel; an empty sink restores the warning output. Returns the channel that
// was installed before.
NoticeSink setNoticeSink(NoticeSink sink);

// Gives the text to the installed channel.
void notice(const QString& text);

// The channel of a program with windows: every notice is shown by prompter as an exclamation
// box titled title, on the thread of the application object (the GUI thread) once it returns to
// its event loop. The prompter must live as long as the application object.
void showNoticesThrough(Prompter& prompter, const QString& title);

} // namespace qv
