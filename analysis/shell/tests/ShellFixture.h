#pragma once

#include "common/AppContext.h"
#include "common/ui/frmMessage.h"
#include "shell/AnalysisServices.h"
#include "shell/BusyMessage.h"
#include "shell/Pellaxis.h"
#include "shell/ShellState.h"
#include "shell/frmPellaxis.h"
#include "tests/support/NetworkBuilder.h"
#include "tests/support/OpenStatementCheck.h"
#include "tests/support/TestPrompter.h"

#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// Test failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace pellaxis::testing {

// The analysis manager as a test sees it: its start-up hides the editor and takes the busy
// window down, as the real one does; every call is recorded.
class RecordingManager : public AnalysisManager
{
public:
    explicit RecordingManager(ProgramState& state) : m_state(state) {}
    void showManager(frmPellaxis& shown) override
    {
        calls.append(QStringLiteral("show"));
        editor = &shown;
        editor->hide();
        m_state.KeepBusyMessage = false;
        HideBusyMessage(m_state);
    }
    void enableNew() override { calls.append(QStringLiteral("enableNew")); }

    QStringList calls;
    frmPellaxis* editor = nullptr;

private:
    ProgramState& m_state;
};

// A network in a temporary folder (INI folder, NETDIR with the demo users and a history
// database) and everything Pellaxis takes from outside.
class ShellNetwork : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        network = std::make_unique<qv::NetworkBuilder>(m_dir.path());
        ASSERT_TRUE(network->writeIniFiles().ok());
        ASSERT_TRUE(network->writeUsers(qv::NetworkBuilder::demoUsers()).ok());
        writeFile(network->netDir() + QStringLiteral("TALYDATA.MDB"), "");
        context.programDir = network->programDir();
        context.prompter = &prompter;
        context.startProgram = [this](const QString& program, const QString& folder) {
            started.append(program + QStringLiteral(" in ") + folder);
            return true;
        };
        runtimeFolder = m_dir.path() + QStringLiteral("/run");
    }

    void TearDown() override
    {
        editor.reset();
        qv::HideBusyMessage(false);
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    // Main() of the program; the editor it leaves, or null when it ended.
    frmPellaxis* start()
    {
        editor = Main(context, state, services, runtimeFolder);
        if (editor)
            editor->setProgramEnd([this] { ++programEnds; });
        qv::test::expectNoOpenStatement();
        return editor.get();
    }

    QString root() const { return m_dir.path() + QLatin1Char('/'); }

    // A View whose report was built whole but whose preview could not be saved at `blocked`:
    // the report is on the Finished Report page, and the last message says it is complete but
    // names the preview that was not saved; no message says the report could not be built.
    void expectShownWithPreviewNotSaved(const RunResult& result, const QString& blocked)
    {
        ASSERT_TRUE(result.succeeded()) << result.error.toStdString();
        EXPECT_EQ(editor->tabViewer->currentIndex(), 4) << "the Finished Report page";
        const QStringList messages = prompter.messageTexts();
        ASSERT_FALSE(messages.isEmpty());
        for (const QString& m : messages)
            EXPECT_FALSE(m.contains(QStringLiteral("could not be built"))) << m.toStdString();
        EXPECT_TRUE(
            messages.last().startsWith(QStringLiteral("The report is complete, but its preview could not be saved: ")))
            << messages.last().toStdString();
        EXPECT_TRUE(messages.last().contains(blocked)) << messages.last().toStdString();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<qv::NetworkBuilder> network;
    qv::TestPrompter prompter;
    qv::AppContext context;
    ProgramState state;
    AnalysisServices services;
    QStringList started;
    QString runtimeFolder;
    std::unique_ptr<frmPellaxis> editor;
    int programEnds = 0;
};

} // namespace pellaxis::testing
