// tools/start-demo as a new administrator runs it, on a build folder of its own.
#include "BuilderFiles.h"
#include "frmPellaxis.h"
#include "tests/support/StandInProgram.h"
#include "tests/support/TestPrompter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(StartDemo, TheBuilderOpensOnUpdatingTheDemoNotOnErasingIt)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString build = root.path() + u"/build"_s;
    const QString bin = build + u"/bin/"_s;
    const QString data = root.path() + u"/data"_s;
    const QString demo = data + u"/Quorvane/demo"_s;
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(qv::writeStandInProgram(bin + u"corvanta"_s, "touch \"$XDG_CONFIG_HOME/console.started\""));
    // The builder's settings from an earlier run of the programs there stay as they are.
    const QByteArray earlier = "2\r\n0\r\n\"\",\"\"\r\n0\r\n1\r\n";
    {
        QFile settings(bin + u"Tessaron.SET"_s);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(earlier);
    }
    QFile::remove(bin + u"Tessaron.SET"_s); // a first start: nothing of the programs there yet

    // A demo as tools/demo-network leaves it (the demo_network_opens_in_sqlite3 test checks that it
    // does): its configuration, and in its program folder what a finished builder job leaves.
    ASSERT_TRUE(QDir().mkpath(demo + u"/ini"_s));
    ASSERT_TRUE(QDir().mkpath(demo + u"/program"_s));
    {
        QFile ini(demo + u"/ini/QVNET.INI"_s);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[MAIN]\r\nNETDIR=" + demo.toUtf8() + "/net/\r\n");
        QFile iniPath(demo + u"/program/INIPATH.TXT"_s);
        ASSERT_TRUE(iniPath.open(QIODevice::WriteOnly));
        iniPath.write(demo.toUtf8() + "/ini/\r\n");
    }
    ASSERT_TRUE(
        tessaron::WriteUpdatedStamp(demo + u"/program/UPDATED.DAT"_s, QDateTime::currentDateTime()).ok());
    tessaron::JobSettings finished;
    finished.updateMaster = false;
    ASSERT_TRUE(tessaron::WriteJobSettings(demo + u"/program/Tessaron.SET"_s, finished).ok());

    // tools/start-demo on the build folder.
    QProcess start;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, root.path() + u"/home"_s);
    env.insert(u"XDG_DATA_HOME"_s, data);
    env.remove(u"XDG_CONFIG_HOME"_s);
    start.setProcessEnvironment(env);
    start.start(u"bash"_s, {QStringLiteral(QV_START_DEMO), build});
    ASSERT_TRUE(start.waitForFinished(60000));
    ASSERT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(demo + u"/config/console.started"_s));
    EXPECT_TRUE(QFile::exists(bin + u"UPDATED.DAT"_s));
    EXPECT_FALSE(QFile::exists(bin + u"INIPATH.TXT"_s)) << "the build's programs stay unconfigured";

    // Tessaron started from the console: its start page proposes no erase.
    qv::TestPrompter prompter;
    qv::AppContext context;
    context.programDir = bin;
    context.prompter = &prompter;
    tessaron::frmPellaxis window(context);
    EXPECT_TRUE(window.optFresh[1]->isEnabled());
    EXPECT_TRUE(window.optFresh[1]->isChecked());
    EXPECT_FALSE(window.optFresh[0]->isChecked());

    // A later start keeps what the programs have written there since.
    {
        QFile settings(bin + u"Tessaron.SET"_s);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(earlier);
    }
    start.start(u"bash"_s, {QStringLiteral(QV_START_DEMO), build});
    ASSERT_TRUE(start.waitForFinished(60000));
    QFile settings(bin + u"Tessaron.SET"_s);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_EQ(settings.readAll(), earlier);
}

} // namespace
