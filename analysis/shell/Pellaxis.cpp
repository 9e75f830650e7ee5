#include "Pellaxis.h"

#include "StartUp.h"
#include "common/files/FileReplacement.h"
#include "common/IniFolder.h"
#include "common/Prompter.h"
#include "frmPellaxis.h"

#include <QCoreApplication>

namespace pellaxis {

std::unique_ptr<frmPellaxis> Main(const qv::AppContext& context, ProgramState& state,
                                  AnalysisServices& services, const QString& runtimeFolder)
{
    const qv::Status folders = readNetworkFolders(state, context.programDir);
    // Without the files that name QVNET.INI and set NETDIR there is no history database to look
    // for, nor a builder to send the user to: the refusal is said as it is.
    if (!folders) {
        context.prompter->message(qv::PromptKind::Critical, ProgramTitle, folders.error());
        state.StartFailed = true;
        return nullptr;
    }
    // Saves of an earlier run that was killed leave their temporary files behind.
    qv::removeStaleTemporaryFiles(qv::siteWriteFolders(context.programDir, state.IniDir, state.NetDir,
                                                       {QStringLiteral("Samples")}));
    const qv::Expected<bool> history = historyDatabaseExists(state);
    if (!history) {
        context.prompter->message(qv::PromptKind::Critical, ProgramTitle, history.error());
        state.StartFailed = true;
        return nullptr;
    }
    if (!*history) {
        context.prompter->message(qv::PromptKind::Information, ProgramTitle,
                                  historyDatabaseMessage(state.NetDir));
        if (const qv::Status started =
                qv::startProgram(context.programDir, qv::BuilderProgram, context.startProgram);
            !started)
            context.prompter->message(qv::PromptKind::Critical, ProgramTitle,
                                      builderNotStartedMessage(context.programDir, started.error()));
        QCoreApplication::processEvents();
        return nullptr;
    }
    auto editor = std::make_unique<frmPellaxis>(context, state, services);
    switch (editor->Form_Load(runtimeFolder)) {
    case frmPellaxis::LoadResult::Ready:
        return editor;
    case frmPellaxis::LoadResult::Failed:
        state.StartFailed = true;
        return nullptr;
    case frmPellaxis::LoadResult::Ended:
        return nullptr;
    }
    return nullptr;
}

} // namespace pellaxis
