#include "Prompter.h"

#include "common/files/Paths.h"

#include <QChar>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// Shows check's refusal of path, if any; true when path may be written.
bool passes(Prompter& prompter, const QString& path, const SaveChoiceCheck& check)
{
    if (!check.check)
        return true;
    const Status free = check.check(path);
    if (!free)
        prompter.message(check.kind, check.title, free.error());
    return free.ok();
}

} // namespace

QString replaceQuestion(const QString& path)
{
    return path + u" already exists."_s + QChar(13) + u"Do you want to replace it?"_s;
}

bool acceptSaveChoice(Prompter& prompter, const QString& dialogTitle, const QString& chosen,
                      OverwriteQuestion overwrite, const SaveChoiceCheck& check)
{
    if (chosen.trimmed().isEmpty())
        return true;
    const QString path = check.finalName ? check.finalName(chosen) : chosen;
    if (!passes(prompter, path, check))
        return false;
    // The file replaced is the one found without regard to letter case: it is named as it is
    // spelled on disk ("site.qvp" for a name typed "SITE").
    if (const QString existing = resolvePath(localPath(path));
        overwrite == OverwriteQuestion::Ask && fileExists(existing, true))
        return prompter.message(PromptKind::Exclamation, dialogTitle, replaceQuestion(existing),
                                PromptButtons::YesNo) == AnswerYes;
    return true;
}

bool acceptPrintChoice(Prompter& prompter, const QString& outputFile, const SaveChoiceCheck& check)
{
    return passes(prompter, outputFile, check);
}

} // namespace qv
