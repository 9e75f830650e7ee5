// The manager's operations: cmdOp_Click over the analysis and batch files.
#include "AnalysisFile.h"
#include "BatchFile.h"
#include "SimpleCombo.h"
#include "common/files/FileOpen.h"
#include "common/files/Paths.h"
#include "common/ui/frmMessage.h"
#include "frmManager.h"
#include "shell/BusyMessage.h"
#include "shell/ListMoves.h"
#include "shell/StartUp.h"
#include "shell/frmPellaxis.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

const QString NotSelectedMessage = u"You have not selected an analysis."_s;

// The texts of every row, in list order, which is the form the batch writer takes.
QStringList entries(const QListWidget& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts.append(list.item(row)->text());
    return texts;
}

// Why the kind of a saved analysis could not be read: the version message only for a file of
// another version.
QString kindProblem(const QString& name, const FileResult<AnalysisKind>& kind)
{
    switch (kind.fault()) {
    case FileFault::OtherVersion:
        return OlderVersionMessage;
    case FileFault::Missing:
        return name + u" cannot be found."_s;
    default:
        // Why, as the reader said it: the file's size and the bound of one too large.
        if (kind.error().isEmpty())
            return name + u" cannot be read."_s;
        return name + u" cannot be read."_s + QChar(13) + kind.error();
    }
}

} // namespace

// Maps a button index to its operation. Edit (1) and View (12) share opRun, indexes 10 and 14
// share runBatch (10 prints), and 15 and 16 share opDelete (16 is the batch).
void frmManager::cmdOp_Click(int index)
{
    // No operation starts inside a batch or a report that is being built.
    if (m_batchRunning || m_state.Build.running())
        return;
    // With -1, a later Form_Load's takeKindFromEditor keeps the current ReportTab and ReportSubTab
    // instead of taking the editor's page.
    m_state.ViewerTabIndex = -1;
    switch (index) {
    case 0:
        opNew();
        break;
    case 1:
    case 12:
        opRun(index == 12);
        break;
    case 3:
    case 4:
    case 5:
        opBatchFile(index);
        break;
    case 6:
        insertSelected(*listReports[1], *listReports[0]);
        break;
    case 7:
        addSelected(*listReports[1], *listReports[0]);
        break;
    case 8:
        removeSelected(*listReports[0]);
        break;
    case 9:
        listReports[0]->clear();
        break;
    case 10:
    case 14:
        runBatch(index == 10);
        break;
    case 11:
        opSave();
        break;
    case 15:
    case 16:
        opDelete(index == 16);
        break;
    default: // 2 and 13: hidden buttons without an operation
        break;
    }
    // Whichever way the operation ended, nothing of it stays set.
    m_state.StatusReportName.clear();
    m_state.ReportName.clear();
    BatchItemName.clear();
    m_state.BatchPrinting = false;
    m_state.BatchExporting = false;
}

// Reports a failure itself and gives nullopt, so a caller only has to return.
std::optional<AnalysisKind> frmManager::readKind(const QString& name)
{
    const FileResult<AnalysisKind> kind = ReadAnalysisKind(m_state.netFolder(), name);
    if (kind)
        return *kind;
    message(kindProblem(name, kind));
    return std::nullopt;
}

// The mode is handed straight to runReader: 0 for a new analysis, -1 to open a saved one, -2 for a
// batch item. An other-version fault shows the shared version message; any other fault shows the
// reader's own text.
bool frmManager::readAnalysis(const AnalysisKind& kind, int mode)
{
    const FileStatus read = runReader(kind, mode);
    if (read)
        return true;
    message(read.fault() == FileFault::OtherVersion ? OlderVersionMessage : read.error());
    return false;
}

void frmManager::opNew()
{
    // Cleared first, so a cancelled menu leaves no new analysis flagged.
    NewAnalysis = false;
    QAction* chosen = m_popup(*mnuReports);
    // A chosen action without a reportTab property, like no choice at all, ends the operation.
    if (!chosen || !chosen->property("reportTab").isValid())
        return;
    NewAnalysis = true;
    if (!readAnalysis({chosen->property("reportTab").toInt(), chosen->property("reportSubTab").toInt()}, 0))
        return;
    m_state.EditorAnalysis.clear();
    m_editor.lblReportName->setText(u"Analysis: "_s);
    m_editor.show();
    // Lets the editor's show be handled before this window unloads.
    QCoreApplication::processEvents();
    unload();
}

void frmManager::opRun(bool view)
{
    const QString name = comboReports[0]->text();
    // A name made only of blanks counts as no selection.
    if (name.trimmed().isEmpty()) {
        message(NotSelectedMessage);
        return;
    }
    const std::optional<AnalysisKind> kind = readKind(name);
    // Either failure has already been reported to the user.
    if (!kind || !readAnalysis(*kind, -1))
        return;
    m_editor.lblReportName->setText(u"Analysis: "_s + name);
    m_state.EditorAnalysis = name;
    if (view) {
        m_state.ReportName = name;
        RunResult viewed;
        {
            // The operations wait for the report; Close stays and stops it.
            const OperationsHeld held(cmdOp);
            viewed = m_editor.cmdView_Click();
        }
        // Set by stopBuildAndEnd when Close came during the build. The program then ends instead
        // of going back to either window.
        if (m_endAfterBuild) {
            endProgram();
            return;
        }
        // A report the editor refuses or cannot build leaves the editor open on the analysis,
        // so that the user can correct it there.
        if (!viewed.succeeded())
            m_editor.show();
    } else {
        m_editor.show();
    }
    // Through the host's hook this hides the window and deletes it later, because this method is
    // still running on it.
    unload();
}

void frmManager::opSave()
{
    const AnalysisKind kind{m_state.ReportTab, m_state.ReportSubTab};
    // Kind {3, 2}, tab 3 sub-tab 2, is the one whose message says it cannot be saved.
    if (kind == AnalysisKind{3, 2}) {
        message(u"System usage reports cannot be saved."_s);
        return;
    }
    const QString name = comboReports[0]->text();
    if (name.trimmed().isEmpty()) {
        message(NotSelectedMessage);
        return;
    }
    // Only inner blanks count because the name is trimmed first: " Week 1 " is refused, " Week1 "
    // passes.
    if (name.trimmed().contains(u' ')) {
        message(
            u"The analysis name should not have spaces in it.  Please remove the spaces and try again."_s);
        return;
    }
    if (const FileStatus listable = CheckSavedAnalysisName(name); !listable) {
        message(listable.error());
        return;
    }
    const FileResult<QString> path = AnalysisFilePath(m_state.netFolder(), name);
    if (!path) {
        message(path.error());
        return;
    }
    // Overwriting asks first and names the file as it is on disk. Any answer but Yes leaves the
    // file untouched.
    if (qv::fileExists(*path, true) &&
        message(NameOnDisk(*path) + u" already exists.  Do you wish to overwrite?"_s,
                qv::PromptButtons::YesNo) != qv::AnswerYes)
        return;
    FileStatus written;
    {
        // The wait cursor lasts only while the write runs. processEvents gives it a chance to show
        // before runWriter starts.
        Hourglass busy;
        QCoreApplication::processEvents();
        written = runWriter();
    }
    QCoreApplication::processEvents();
    if (!written) {
        message(written.error());
        return;
    }
    // The save epilogue: a new name joins both lists, then the kind's confirmation.
    if (!comboReports[0]->contains(name)) {
        comboReports[0]->addItem(name);
        addSorted(*listReports[1], name);
    }
    message(SavedMessage(kind));
}

void frmManager::opDelete(bool batch)
{
    const QString name = comboReports[batch ? 1 : 0]->text();
    if (name.trimmed().isEmpty()) {
        message(NotSelectedMessage);
        return;
    }
    const QString netFolder = m_state.netFolder();
    const FileResult<QString> path =
        batch ? BatchFilePath(netFolder, name) : AnalysisFilePath(netFolder, name);
    // exists is false both when no path can be formed and when no file is there. The question then
    // uses the typed name, and a Yes does nothing more.
    const bool exists = path && qv::fileExists(*path, true);
    if (message(u"Are you sure you wish to delete the "_s + (exists ? NameOnDisk(*path) : name) +
                    (batch ? u" report batch?"_s : u" report?"_s),
                qv::PromptButtons::YesNo) != qv::AnswerYes)
        return;
    if (!exists)
        return;
    if (!QFile::remove(*path)) {
        message(u"The file "_s + *path + u" cannot be deleted."_s);
        return;
    }
    // Only an analysis has companions (previews and graph settings). A batch file stands alone.
    if (!batch) {
        if (const qv::Status removed = removeAnalysisCompanions(netFolder, name); !removed)
            message(removed.error());
    }
    // Reloads both lists from the folder, so the deleted name drops out of them.
    LoadBoxes();
}

void frmManager::opBatchFile(int index)
{
    if (comboReports[1]->text().trimmed().isEmpty()) {
        message(NotSelectedMessage);
        return;
    }
    // 3 empties the batch list and its name (mode 0 reads nothing), 4 opens the named batch, and 5
    // saves the list under the typed name.
    if (index == 3) {
        ReadBatchReport(0);
        Label2[1]->setText(u"Contents of: "_s);
    } else if (index == 4) {
        ReadBatchReport(-1);
        Label2[1]->setText(u"Contents of: "_s + comboReports[1]->text());
    } else {
        const QString name = comboReports[1]->text();
        const FileResult<QString> path = BatchFilePath(m_state.netFolder(), name);
        // When no batch path can be formed, the question is skipped and the write is still
        // attempted.
        if (path && qv::fileExists(*path, true) &&
            message(NameOnDisk(*path) + u" already exists.  Do you wish to overwrite?"_s,
                    qv::PromptButtons::YesNo) != qv::AnswerYes)
            return;
        WriteBatchReport();
    }
}

void frmManager::WriteBatchReport()
{
    const QString name = comboReports[1]->text();
    const FileStatus written = pellaxis::WriteBatchReport(m_state.netFolder(), name, entries(*listReports[0]),
                                                          siteDatabases(m_state));
    if (!written) {
        message(written.error());
        return;
    }
    if (!comboReports[1]->contains(name))
        comboReports[1]->addItem(name);
    message(BatchSavedMessage);
}

void frmManager::ReadBatchReport(int mode)
{
    const QString name = comboReports[1]->text();
    if (name.trimmed().isEmpty())
        return;
    const FileResult<QString> path = BatchFilePath(m_state.netFolder(), name);
    // A name that gives no path is looked at as ENOENT, so it ends in the not-found message.
    const qv::NameLook batch = path ? qv::lookAtName(*path) : qv::NameLook{ENOENT, {}, {}};
    if (batch.nothing()) {
        message(FileNotFoundMessage);
        return;
    }
    // Anything at that name that is not a file gets the look's own refusal text.
    if (!batch.file()) {
        message(batch.refusal());
        return;
    }
    QStringList names;
    if (mode == -1) {
        const FileResult<QStringList> read = pellaxis::ReadBatchReport(m_state.netFolder(), name);
        if (!read) {
            message(read.fault() == FileFault::OtherVersion ? OlderVersionMessage : read.error());
            return;
        }
        names = *read;
    }
    listReports[0]->clear();
    listReports[0]->addItems(names);
    // The field keeps the name only after a real open. Mode 0 empties the field along with the
    // list.
    BatchItemName = mode == -1 ? name : QString();
    comboReports[1]->setText(BatchItemName);
}

void frmManager::runBatch(bool print)
{
    // An empty list is filled from the named batch first. If that read fails, the list stays empty
    // and the loop runs zero times.
    if (listReports[0]->count() == 0) {
        ReadBatchReport(-1);
        Label2[1]->setText(u"Contents of: "_s + comboReports[1]->text());
    }
    // BatchPrinting starts false and is set after each finished item. Until then a print shows no
    // busy window, so the first printer dialog is not covered.
    m_state.BatchPrinting = false;
    m_state.BatchExporting = true;
    const int count = listReports[0]->count();
    // With two exports the closing message reads "The batch exported 2 reports into the folder
    // <net folder>: A, B."; with one it says "report".
    QStringList exported; // the files written, in batch order
    m_batchRunning = true;
    SSIndexTab1->setEnabled(false);
    // Ends the batch. An empty reason is passed when the editor has already said what went wrong.
    const auto stop = [this](const QString& why) {
        HideBusyMessage(m_state);
        if (!why.isEmpty())
            message(why);
    };
    for (int i = 0; i < count; ++i) {
        const QString entry = listReports[0]->item(i)->text();
        // The busy window names the item; the first print's printer dialog comes without it.
        if (!print || m_state.BatchPrinting) {
            QString busy =
                (print ? u"Printing "_s : u"Exporting "_s) + entry + u" report..."_s + qv::NoProgressMark;
            ShowManagerBusyMessage(busy);
        }
        const FileResult<AnalysisKind> kind = ReadAnalysisKind(m_state.netFolder(), entry);
        if (!kind) {
            stop(kindProblem(entry, kind));
            break;
        }
        BatchItemName = entry;
        m_editor.lblReportName->setText(u"Analysis: "_s + entry);
        m_state.StatusReportName = u" "_s + entry;
        // Mode -2 reads a batch item into the editor.
        if (const FileStatus read = runReader(*kind, -2); !read) {
            stop(read.fault() == FileFault::OtherVersion ? OlderVersionMessage : read.error());
            break;
        }
        // The editor reports what failed itself; a cancelled printer dialog ends the batch too.
        const RunResult pressed = print ? m_editor.cmdPrint_Click() : m_editor.cmdExport_Click();
        if (!pressed.succeeded()) {
            stop({});
            break;
        }
        // Only the file name is kept, because the message names the folder once.
        if (!print)
            exported.append(QFileInfo(m_editor.lastExportPath()).fileName());
        m_state.BatchPrinting = true;
    }
    // Also runs after stop has already hidden the window, and covers the busy window left up by
    // the last item.
    HideBusyMessage(m_state);
    // The end of an export says where its files went, also when the batch stopped early.
    if (!exported.isEmpty())
        message(u"The batch exported "_s + QString::number(exported.size()) +
                (exported.size() == 1 ? u" report"_s : u" reports"_s) + u" into the folder "_s +
                m_state.netFolder() + u": "_s + exported.join(u", "_s) + u"."_s);
    // Gives back the page tabs and lifts the guard that made cmdOp_Click and closing ignore input
    // during the batch.
    SSIndexTab1->setEnabled(true);
    m_batchRunning = false;
}

// With no hook set, the window stays loaded.
void frmManager::unload()
{
    if (m_unload)
        m_unload();
}

} // namespace pellaxis
