#include "SiteFiles.h"

#include "common/GroupFile.h"
#include "common/HistoryDatabase.h"
#include "tests/support/FileBytes.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv::test {

void expectSiteFilesRefused(const NetworkBuilder& network, TestPrompter& prompter, const RefusedSave& refused,
                            const std::function<void(const QString& chosen, const QString& next)>& save)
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
        QString chosen;  // the dialog's answer
        QString settled; // the name the window would write
        QString stored;  // the file that must stay as it was
        QString what;
    };
    QList<Case> cases = {
        {"user database", network.masterPath(), network.masterPath(), network.masterPath(),
         u"the site's user database"_s},
        {"user database in other letter case", net + u"master.mdb"_s, net + u"master.mdb"_s,
         network.masterPath(), u"the site's user database"_s},
        {"history database", history, history, history, u"the site's history database"_s},
        {"network settings", qvnetIni, qvnetIni, qvnetIni, u"the network settings file"_s},
    };
    if (refused.kind != SaveKind::GroupFile) {
        if (!QFileInfo::exists(group)) {
            ASSERT_TRUE(GroupFile::create(group).ok());
        }
        cases.append({"group file", group, group, group, u"an SQLite database"_s});
    }
    const QString linked = net + u"Linked"_s + refused.extension;
    if (!refused.extension.isEmpty()) {
        ASSERT_TRUE(QFile::link(network.masterPath(), linked));
        cases.append({"the user database once the extension is added", net + u"Linked"_s, linked,
                      network.masterPath(), u"the site's user database"_s});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        QFile::remove(refused.next);
        const QByteArray before = readBytes(c.stored);
        ASSERT_FALSE(before.isEmpty()) << c.stored.toStdString();
        save(c.chosen, refused.next);

        // The dialog, the refusal over it and nothing asked before.
        const QList<RecordedPrompt> prompts = prompter.prompts();
        ASSERT_GE(prompts.size(), 2);
        const bool printer = prompts.at(0).type == RecordedPrompt::Type::Printer;
        EXPECT_TRUE(printer || prompts.at(0).type == RecordedPrompt::Type::SaveFile);
        EXPECT_EQ(prompts.at(1).type, RecordedPrompt::Type::Message);
        EXPECT_EQ(prompts.at(1).text, c.settled + u" is "_s + c.what + u"; choose another name."_s);
        EXPECT_EQ(prompts.at(1).kind, refused.icon);
        if (printer) {
            // The printer dialog again, with the name refused.
            ASSERT_GE(prompts.size(), 3);
            EXPECT_EQ(prompts.at(2).type, RecordedPrompt::Type::Printer);
            EXPECT_EQ(prompts.at(2).printFile, c.chosen);
        } else {
            EXPECT_EQ(std::count_if(
                          prompts.begin(), prompts.end(),
                          [](const RecordedPrompt& p) { return p.type == RecordedPrompt::Type::SaveFile; }),
                      1)
                << "one save dialog, kept open";
        }
        EXPECT_EQ(readBytes(c.stored), before);
        EXPECT_TRUE(QFileInfo(refused.next).size() > 0) << refused.next.toStdString();
        EXPECT_EQ(prompter.unusedAnswers(), 0);
    }
    if (!refused.extension.isEmpty())
        QFile::remove(linked);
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
