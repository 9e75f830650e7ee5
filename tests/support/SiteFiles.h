#pragma once

#include "common/Prompter.h"
#include "common/SaveTarget.h"
#include "tests/support/NetworkBuilder.h"
#include "tests/support/TestPrompter.h"

#include <functional>

namespace qv::test {

// Chooses, one after the other, each file of the network that a save of the kind may not replace:
// the user database (also named in other letter case), the history database, QVNET.INI and, unless
// the save writes a group file, a group file (an SQLite database that is none of the site's own);
// the history database (when missing or empty) and the group file (when missing) are made first.
// save(chosen) runs the window's save with chosen as the dialog's answer. Each time the window
// must show the refusal alone, "<chosen> is <what>; choose another name." with the icon, and leave
// the file byte for byte as it was.
void expectSiteFilesRefused(const NetworkBuilder& network, TestPrompter& prompter, SaveKind kind,
                            PromptKind icon, const std::function<void(const QString& chosen)>& save);

// print(pdf) prints into the file pdf, chosen in the printer dialog, which holds an earlier PDF:
// the new printout replaces it, and no message is shown.
void expectEarlierPdfReplaced(TestPrompter& prompter, const QString& pdf,
                              const std::function<void(const QString& chosen)>& print);

} // namespace qv::test
