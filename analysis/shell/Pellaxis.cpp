#include "Pellaxis.h"

#include "StartUp.h"
#include "common/files/FileReplacement.h"
#include "common/IniFolder.h"
#include "common/Prompter.h"
#include "frmPellaxis.h"

#include <QCoreApplication>

namespace pellaxis {

std::unique_ptr<frmPellaxis> Main(const qv::AppContext& context, ProgramState& state,
                                  AnalysisServices& services, const qv::RuntimeFolder& runtimeFolder)
{
    const qv::Status folders = readNetworkFolders(state, context.programDir);
    // Without the files that name QVNET.INI and set NETDIR there is no history database to look
    // for, nor a builder to send the user to: the refusal is said as it is.
    if (!folders) {
        context.prompter->message(qv::PromptKind::Critical, ProgramTitle, folders.error());
        return nullptr;
    }
    // Saves of an earlier run that was killed leave their temporary files behind.
    qv::removeStaleTemporaryFiles(qv::siteWriteFolders(context.programDir, state.IniDir, state.NetDir,
                                                       {QStringLiteral("Samples")}));
    const qv::Expected<bool> history = historyDatabaseExists(state);
    if (!history) {
        context.prompter->message(qv::PromptKind::Critical, ProgramTitle, history.error());
        return nullptr;
    }
    if (!*history) {
        state.StartHandedOver = handOverToBuilder(context, state.NetDir);
        return nullptr;
    }
    auto editor = std::make_unique<frmPellaxis>(context, state, services);
    switch (editor->Form_Load(runtimeFolder)) {
    case frmPellaxis::LoadResult::Ready:
        return editor;
    case frmPellaxis::LoadResult::Failed:
        return nullptr;
    case frmPellaxis::LoadResult::HandedOver:
        state.StartHandedOver = true;
        return nullptr;
    }
    return nullptr;
}

int startExitStatus(const ProgramState& state)
{
    return state.StartHandedOver ? 0 : 1;
}

} // namespace pellaxis
