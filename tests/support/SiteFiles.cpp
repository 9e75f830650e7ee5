#include "SiteFiles.h"

#include "common/GroupFile.h"
#include "common/HistoryDatabase.h"
#include "tests/support/FileBytes.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv::test {

void expectSiteFilesRefused(const NetworkBuilder& network, TestPrompter& prompter, SaveKind kind,
                            PromptKind icon, const std::function<void(const QString& chosen)>& save)
{
    const QString net = network.netDir();
    const QString history = net + u"TALYDATA.MDB"_s;
    const QString group = net + u"Site.GRP"_s;
    const QString qvnetIni = network.iniDir() + u"QVNET.INI"_s;
    if (QFileInfo(history).size() == 0) {
        QFile::remove(history);
        ASSERT_TRUE(CreateHistoryDatabase(history).ok());
    }

    struct Case
    {
        const char* name;
        QString chosen; // the dialog's answer
        QString stored; // the file that must stay as it was
        QString what;
    };
    QList<Case> cases = {
        {"user database", network.masterPath(), network.masterPath(), u"the site's user database"_s},
        {"user database in other letter case", net + u"master.mdb"_s, network.masterPath(),
         u"the site's user database"_s},
        {"history database", history, history, u"the site's history database"_s},
        {"network settings", qvnetIni, qvnetIni, u"the network settings file"_s},
    };
    if (kind != SaveKind::GroupFile) {
        if (!QFileInfo::exists(group)) {
            ASSERT_TRUE(GroupFile::create(group).ok());
        }
        cases.append({"group file", group, group, u"an SQLite database"_s});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        const QByteArray before = readBytes(c.stored);
        ASSERT_FALSE(before.isEmpty()) << c.stored.toStdString();
        save(c.chosen);
        EXPECT_EQ(prompter.messageTexts(),
                  QStringList{c.chosen + u" is "_s + c.what + u"; choose another name."_s});
        EXPECT_EQ(prompter.messages().value(0).kind, icon);
        EXPECT_EQ(readBytes(c.stored), before);
        EXPECT_EQ(prompter.unusedAnswers(), 0);
    }
}

void expectEarlierPdfReplaced(TestPrompter& prompter, const QString& pdf,
                              const std::function<void(const QString& chosen)>& print)
{
    prompter.clear();
    const QByteArray old = "%PDF-1.4 printed yesterday\n%%EOF\n";
    writeBytes(pdf, old);
    print(pdf);
    EXPECT_TRUE(prompter.messageTexts().isEmpty()) << prompter.messageTexts().join(u" | "_s).toStdString();
    const QByteArray printed = readBytes(pdf);
    EXPECT_TRUE(printed.startsWith("%PDF-")) << printed.left(40).toStdString();
    EXPECT_NE(printed, old);
}

} // namespace qv::test
