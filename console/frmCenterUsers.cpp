// The users tab's import and export of user lists.
#include "Corvanta1.h"
#include "RosterQueries.h"
#include "UserTransfer.h"
#include "common/ProgressThrottle.h"
#include "common/files/SaveTarget.h"
#include "common/ui/DisabledWhileInScope.h"
#include "common/ui/frmMessage.h"
#include "frmCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

// A chosen file name without a folder lies in the program folder.
QString inProgramFolder(const QString& programDir, const QString& chosen)
{
    // A relative name is appended to programDir with no separator added, so the result is right
    // only when programDir already ends in one. An absolute name is returned as given.
    return QDir::isAbsolutePath(chosen) ? chosen : programDir + chosen;
}

} // namespace

// Enables both transfer buttons and routes each click to its handler.
void frmCenter::connectUserTransfer()
{
    cmdImport->setEnabled(true);
    cmdExportUsers->setEnabled(true);
    connect(cmdImport, &QPushButton::clicked, this, [this] { cmdImport_Click(); });
    connect(cmdExportUsers, &QPushButton::clicked, this, [this] { cmdExportUsers_Click(); });
}

void frmCenter::cmdExportUsers_Click()
{
    ConsoleState& state = m_module.state;
    const QString programDir = m_module.context().programDir;
    // One mapping serves both the save dialog's target check and the final path, so the file that
    // was checked is the file that gets written.
    const auto target = [&programDir](const QString& chosen) {
        return inProgramFolder(programDir, chosen.trimmed());
    };
    const QString chosen =
        m_module.context()
            .prompter
            ->saveFileName(UserTransferTexts::exportTitle(state.language), programDir + DefaultExportFileName,
                           UserTransferTexts::fileFilter(state.language), qv::OverwriteQuestion::Ask,
                           qv::saveTargetCheck(qv::SaveKind::OtherFile, siteDatabases(state),
                                               qv::PromptKind::Exclamation, m_module.messageTitle(), target))
            .trimmed();
    // An empty result means the dialog was cancelled; nothing is exported.
    if (chosen.isEmpty())
        return;
    const QString path = target(chosen);

    qv::ShowWaitMessage(UserTransferTexts::exporting(state.language), state.language);
    qv::ProgressThrottle throttle;
    // Progress is a whole percentage. For example, 37 users of 148 gives 3700 / 148 = 25.
    auto exported = exportUsers(MasterDbPath(state), path, [&throttle](int done, int total) {
        qv::SetWaitProgress(done * 100 / total);
        if (throttle.due())
            QCoreApplication::processEvents();
    });
    qv::HideWaitMessage();

    if (!exported) {
        m_module.message(qv::PromptKind::Critical, u"The user list could not be exported to "_s + path +
                                                       u"."_s + QChar(13) + QChar(13) + exported.error());
        return;
    }
    // The count returned by the export becomes the console's user slot count.
    state.UserSlotCount = exported.value();
    m_module.plainMessage(UserTransferTexts::exportSaved(state.language));
}

void frmCenter::cmdImport_Click()
{
    ConsoleState& state = m_module.state;
    const QString programDir = m_module.context().programDir;
    qv::Prompter& prompter = *m_module.context().prompter;
    // The import goes on only on OK. Cancel stops it before any file is chosen or the roster is
    // touched.
    if (m_module.message(qv::PromptKind::Information, UserTransferTexts::importExplanation(state.language),
                         qv::PromptButtons::OkCancel) != qv::AnswerOk)
        return;
    const QString chosen = prompter
                               .openFileName(UserTransferTexts::importTitle(state.language), QString(),
                                             UserTransferTexts::fileFilter(state.language))
                               .trimmed();
    if (chosen.isEmpty())
        return;

    // A roster edit not yet written goes in before the slots are filled.
    commitRosterEdit();
    // The report always goes to the program folder under a fixed name, and the closing message
    // names that path.
    const QString report = programDir + ImportReportFileName;
    // Starts as a failure with empty text, so the result has a value before the scoped block
    // assigns it.
    qv::Expected<ImportSummary> imported = qv::Status::failure(QString());
    {
        // The window repaints and the wait window shows how far the input has been read; the
        // commands wait until the import is over.
        const qv::DisabledWhileInScope waiting(this);
        qv::ShowWaitMessage(UserTransferTexts::importing(), state.language);
        qv::ProgressThrottle throttle;
        // The chosen name is resolved against the program folder as on export. The callback
        // ignores its first argument and shows only the percentage of input read.
        imported = importUsers(MasterDbPath(state), inProgramFolder(programDir, chosen), report,
                               m_module.context().now(), [&throttle](int, int percentRead) {
                                   qv::SetWaitProgress(percentRead);
                                   if (throttle.due())
                                       QCoreApplication::processEvents();
                               });
        // The wait window is hidden inside the scope, so it goes before DisabledWhileInScope gives
        // the commands back.
        qv::HideWaitMessage();
    }
    // There are three outcomes. A failed import is critical. An import whose report could not be
    // written is an exclamation. Anything else is a plain message.
    if (!imported)
        m_module.message(qv::PromptKind::Critical, imported.error());
    else if (!imported.value().reportError.isEmpty())
        m_module.message(qv::PromptKind::Exclamation, UserTransferTexts::importDone(imported.value(), report));
    else
        m_module.plainMessage(UserTransferTexts::importDone(imported.value(), report));

    QCoreApplication::processEvents();
    // Whatever the import's outcome, both user lists are requeried. The first row of each is
    // selected when the list has any rows.
    requeryUserLists(Data1->select());
    if (Data1->rowCount() > 0)
        setCurrentUserRow(0);
    if (Data2->rowCount() > 0)
        moveAllUsersRow(0);
    QCoreApplication::processEvents();
}

} // namespace corvanta
