#pragma once

#include "common/Prompter.h"
#include "common/files/SaveTarget.h"
#include "tests/support/NetworkBuilder.h"
#include "tests/support/TestPrompter.h"

#include <functional>

namespace qv::test {

// What a window's save dialog (or printer dialog printing into a file) is tested with.
struct RefusedSave
{
    SaveKind kind = SaveKind::OtherFile;
    PromptKind icon = PromptKind::Exclamation; // of the refusal
    // The ordinary file the user chooses after the refusal, which the save then writes.
    QString next;
    // What the window adds to a file name without a "." (".GRP"); empty: nothing.
    QString extension = {};
};

// Chooses, one after the other, each file of the network that a save of the kind may not replace:
// the user database (also named in other letter case), the history database, QVNET.INI, unless
// the save writes a group file a group file (an SQLite database that is none of the site's own),
// and, when the window adds an extension, a name that is the user database only once it is added
// (a link). The history database (when missing or empty) and the group file (when missing) are
// made first. save(chosen, next) runs the window's save with chosen as the dialog's answer and
// next as the user's next one. Each time the dialog must show the refusal, "<name> is <what>;
// choose another name." (the name settled) with the icon, before anything else is asked, and stay
// open: a save dialog takes the next answer, a printer dialog opens again with chosen. The refused
// file is left byte for byte as it was, and next is written.
void expectSiteFilesRefused(const NetworkBuilder& network, TestPrompter& prompter, const RefusedSave& refused,
                            const std::function<void(const QString& chosen, const QString& next)>& save);

// print(pdf) prints into the file pdf, chosen in the printer dialog, which holds an earlier PDF:
// the new printout replaces it, and no message is shown.
void expectEarlierPdfReplaced(TestPrompter& prompter, const QString& pdf,
                              const std::function<void(const QString& chosen)>& print);

} // namespace qv::test
