// The disk-operation window and its cores: installation diskettes, upgrade and customisation
// disks, and the search by last name.
#include "InstallDisk.h"
#include "tests/support/ReadValue.h"
#include "SystemUpgrade.h"
#include "common/IniFile.h"
#include "common/TextFile.h"
#include "common/UserDatabase.h"
#include "LinkedUserFolders.h"
#include "common/files/FolderWalk.h"
#include "frmDiskOp.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/RefusedFiles.h"
#include "tests/support/StandingAtName.h"
#include "tests/support/TestPrompter.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace corvanta;

namespace {

using qv::test::readBytes;
using qv::test::writeBytes;

// Messages separate their paragraphs with carriage returns, so expected texts are built with this
// rather than with a newline.
const QString CR = QString(QChar(13));

// Lists only files, hidden ones included, sorted by name, so a comparison sees exactly what a
// diskette folder holds, with no subfolders.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Base for the disk tests: a temporary root holding net/ and ini/, with one prompter that records
// every message the dialog shows.
class DiskOpTest : public ::testing::Test
{
protected:
    QString root() const { return m_dir.path() + u'/'; }
    QString netDir() const { return root() + u"net/"_s; }
    QString iniPath() const { return root() + u"ini/QVNET.INI"_s; }
    // Creates the folder if needed and returns it without a trailing separator; callers add '/'
    // where they compare against the dialog's text.
    QString folder(const QString& name) const
    {
        QDir().mkpath(root() + name);
        return root() + name;
    }

    // The scope is the answer given to the "which users" question; in the upgrade cases AnswerYes
    // also serves free and nameless slots, while AnswerNo serves only users in use.
    DiskOpSetup setup(int mode, int scope = qv::AnswerNo)
    {
        DiskOpSetup s;
        s.mode = mode;
        s.scopeAnswer = scope;
        s.netDir = netDir();
        s.qvnetIniPath = iniPath();
        s.prompter = &m_prompter;
        return s;
    }

    // Reads [MAIN] DISKLOC from QVNET.INI, which is empty when the key or the file is absent.
    QString diskLoc() const { return qv::test::valueOf(qv::IniFile(iniPath()).read(u"MAIN"_s, u"DISKLOC"_s, QString())); }

    // Only the folders are made; no QVNET.INI is written here, so DISKLOC starts out absent.
    void SetUp() override
    {
        QDir().mkpath(netDir());
        QDir().mkpath(root() + u"ini"_s);
    }

    QTemporaryDir m_dir;
    qv::TestPrompter m_prompter;
};

// --- Installation diskettes ------------------------------------------------------------------

class InstallDiskTest : public DiskOpTest
{
protected:
    // Writes every name of each installation diskette into NETDIR with its own name as content, so
    // a copied file's bytes show which source it came from; QVSETUP.DEF is added for disk four.
    void SetUp() override
    {
        DiskOpTest::SetUp();
        for (int disk = 1; disk <= InstallDiskCount; ++disk) {
            for (const QString& name : installDiskFiles(disk, netDir()))
                writeBytes(netDir() + name, name.toLatin1());
        }
        writeBytes(netDir() + u"QVSETUP.DEF"_s, "\"MAIN\",\"LEVELS\",\"3\"\r\n");
    }
};

TEST_F(InstallDiskTest, FourPressesWriteTheSetAndReturnToDiskOne)
{
    // A new dialog starts at disk one, spelt out as "One" in its texts.
    frmDiskOp dialog(setup(DiskOpInstallDisks));
    EXPECT_EQ(dialog.windowTitle(), u"Create Remote User Installation Disks - Disk One"_s);
    EXPECT_EQ(dialog.cmdOp->text(), u"Make Disk One"_s);

    // Each entry is the sorted listing that diskette's folder should hold after its press; disk
    // four holds no QVNET.DEF because none was written in NETDIR.
    const QStringList expected[] = {
        {u"QVSETUP.EXE"_s, u"SETUP.ARV"_s, u"SETUP.EXE"_s, u"SETUPMN.ARV"_s},
        {u"A03.YES"_s, u"SETUP.A02"_s},
        {u"A04.YES"_s, u"SETUP.A03"_s},
        {u"QVSETUP.DEF"_s, u"SETUP.A04"_s}, // no QVNET.DEF in NETDIR
    };
    // Each press gets a new folder typed without the separator; afterwards the box shows the
    // folder with '/', and DISKLOC stores that same text.
    for (int disk = 1; disk <= 4; ++disk) {
        const QString target = folder(u"floppy"_s + QString::number(disk));
        dialog.txtSearch->setText(target); // typed without the closing separator
        dialog.cmdOp_Click();
        EXPECT_EQ(filesIn(target), expected[disk - 1]) << disk;
        // Only diskette one should receive SETUP.EXE.
        EXPECT_EQ(readBytes(target + u"/SETUP.EXE"_s).isEmpty(), disk != 1);
        EXPECT_EQ(dialog.txtSearch->text(), target + u'/');
        EXPECT_EQ(diskLoc(), target + u'/');
    }
    // Disks 1 to 3 each say they were made and ask for a blank diskette; after disk 4 only the
    // closing message follows.
    EXPECT_EQ(m_prompter.messageTexts(), (QStringList{u"Remote User Installation Disk 1 has been created."_s +
                                                          CR + CR + u"Please insert a blank diskette."_s,
                                                      u"Remote User Installation Disk 2 has been created."_s +
                                                          CR + CR + u"Please insert a blank diskette."_s,
                                                      u"Remote User Installation Disk 3 has been created."_s +
                                                          CR + CR + u"Please insert a blank diskette."_s,
                                                      u"Remote User Installation Disks Created."_s}));
    // After the fourth disk the dialog returns to disk one, with its texts reset and both buttons
    // enabled.
    EXPECT_EQ(dialog.InstallDiskNumber, 1);
    EXPECT_EQ(dialog.cmdOp->text(), u"Make Disk One"_s);
    EXPECT_EQ(dialog.Label5->text(), u"Click 'Make Disk One' to start."_s);
    EXPECT_EQ(dialog.lblStatus->text(), u"Ready"_s);
    EXPECT_TRUE(dialog.cmdOp->isEnabled());
    EXPECT_TRUE(dialog.cmdClose->isEnabled());
}

TEST_F(InstallDiskTest, TextsAfterTheFirstDiskNameTheNext)
{
    // After disk one, the status, title, button and hint all name disk 2 by its number instead of
    // a word.
    frmDiskOp dialog(setup(DiskOpInstallDisks));
    dialog.txtSearch->setText(folder(u"floppy"_s));
    dialog.cmdOp_Click();
    EXPECT_EQ(dialog.lblStatus->text(), u"Disk 1 made.  Ready for next disk."_s);
    EXPECT_EQ(dialog.windowTitle(), u"Create Remote User Installation Disks - Disk 2"_s);
    EXPECT_EQ(dialog.cmdOp->text(), u"Make Disk 2"_s);
    EXPECT_EQ(dialog.Label5->text(), u"Click 'Make Disk 2' to start."_s);
    EXPECT_EQ(dialog.Label4->text(), u"Enter the path to your BLANK diskette below:"_s);
}

TEST_F(InstallDiskTest, EnterInThePathBoxWritesTheNextDisk)
{
    frmDiskOp dialog(setup(DiskOpInstallDisks));
    const QString target = folder(u"floppy"_s);
    dialog.txtSearch->setText(target);
    // Pressing Enter in the path box writes the diskette just as the button does, and it moves on
    // to disk 2.
    Q_EMIT dialog.txtSearch->returnPressed();
    EXPECT_TRUE(QFile::exists(target + u"/QVSETUP.EXE"_s));
    EXPECT_EQ(dialog.InstallDiskNumber, 2);
}

TEST_F(InstallDiskTest, FailuresKeepTheDiskNumberAndStoreTheLocationTried)
{
    // DISKLOC is reset to an old value after two good disks, and the prompter is cleared, so only
    // the failure's own effects are checked.
    qv::IniFile(iniPath()).write(u"MAIN"_s, u"DISKLOC"_s, u"/old/place/"_s);
    frmDiskOp dialog(setup(DiskOpInstallDisks));
    for (int disk = 1; disk <= 2; ++disk) {
        dialog.txtSearch->setText(folder(u"ok"_s + QString::number(disk)));
        dialog.cmdOp_Click();
    }
    qv::IniFile(iniPath()).write(u"MAIN"_s, u"DISKLOC"_s, u"/old/place/"_s);
    m_prompter.clear();

    // A source file missing in NETDIR is named, not taken for a full diskette.
    QFile::remove(netDir() + u"SETUP.A03"_s);
    // The failed disk 3 keeps its number, button and "Ready" status, yet DISKLOC already holds the
    // target that was tried.
    const QString target = folder(u"third"_s);
    dialog.txtSearch->setText(target);
    dialog.cmdOp_Click();
    ASSERT_EQ(m_prompter.messageTexts().size(), 1);
    EXPECT_TRUE(m_prompter.messageTexts().first().startsWith(
        u"The installation file SETUP.A03 is missing in "_s + netDir()));
    EXPECT_EQ(dialog.cmdOp->text(), u"Make Disk 3"_s);
    EXPECT_EQ(dialog.InstallDiskNumber, 3);
    EXPECT_EQ(dialog.lblStatus->text(), u"Ready"_s);
    EXPECT_EQ(diskLoc(), target + u'/');

    // A target that is no folder.
    m_prompter.clear();
    // A folder that does not exist is named with '/' and a closing '.'; the disk number stays at
    // 3, and the path is still stored.
    dialog.txtSearch->setText(root() + u"nowhere"_s);
    dialog.cmdOp_Click();
    EXPECT_EQ(m_prompter.messageTexts(),
              QStringList{u"Could not find a disk at "_s + root() + u"nowhere/."_s});
    EXPECT_EQ(dialog.InstallDiskNumber, 3);
    EXPECT_EQ(diskLoc(), root() + u"nowhere/"_s);

    // Once the set is complete in NETDIR, the same press writes diskette 3 from its first file.
    writeBytes(netDir() + u"SETUP.A03"_s, "A03");
    // With SETUP.A03 back in NETDIR, the same folder now receives the whole of disk 3, and the
    // count moves on to 4.
    dialog.txtSearch->setText(target);
    dialog.cmdOp_Click();
    EXPECT_EQ(filesIn(target), (QStringList{u"A04.YES"_s, u"SETUP.A03"_s}));
    EXPECT_EQ(dialog.InstallDiskNumber, 4);
}

TEST_F(InstallDiskTest, DiskFourTakesTheDefinitionFilesOnlyWhenPresent)
{
    // Disk four always lists SETUP.A04, followed by each definition file that exists, with
    // QVSETUP.DEF before QVNET.DEF.
    EXPECT_EQ(installDiskFiles(4, netDir()), (QStringList{u"SETUP.A04"_s, u"QVSETUP.DEF"_s}));
    writeBytes(netDir() + u"QVNET.DEF"_s, "net");
    EXPECT_EQ(installDiskFiles(4, netDir()), (QStringList{u"SETUP.A04"_s, u"QVSETUP.DEF"_s, u"QVNET.DEF"_s}));
    QFile::remove(netDir() + u"QVSETUP.DEF"_s);
    EXPECT_EQ(installDiskFiles(4, netDir()), (QStringList{u"SETUP.A04"_s, u"QVNET.DEF"_s}));
}

// A name of the set in NETDIR that is a link (here to the user database) or a named pipe stops its
// diskette as a missing file does, named for what it is: nothing of it reaches the disk, nothing
// is called created, and the next press writes the same diskette.
TEST_F(InstallDiskTest, AFileOfTheSetThatIsNoOrdinaryFileStopsItsDiskette)
{
    // The user database is the target of every planted link; its bytes are checked at the end to
    // show it was neither copied nor changed.
    const QString master = writeBytes(netDir() + u"MASTER.MDB"_s, "the user database");
    const struct
    {
        int disk;
        QString name;
        bool pipe; // else a link to MASTER.MDB
    } cases[] = {
        {1, u"QVSETUP.EXE"_s, false},
        {3, u"SETUP.A03"_s, true},
        {4, u"QVNET.DEF"_s, false}, // taken only when there, and there it is
        {4, u"QVSETUP.DEF"_s, true},
    };
    // Numbers a fresh floppy folder for each case, so files left by an earlier case cannot count.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString source = netDir() + c.name;
        // Removes the ordinary file SetUp wrote, so the link or pipe can stand at its name.
        QFile::remove(source);
        if (c.pipe)
            qv::test::makePipe(source);
        else
            ASSERT_TRUE(QFile::link(master, source));
        const QString target = folder(u"floppy"_s + QString::number(++n)) + u'/';
        frmDiskOp dialog(setup(DiskOpInstallDisks));
        // Jumps straight to the case's diskette without writing the ones before it.
        dialog.InstallDiskNumber = c.disk;
        const QString button = dialog.cmdOp->text();
        m_prompter.clear();
        dialog.txtSearch->setText(target);
        {
            // Held only around the press, with the pipe's path in pipe cases and an empty list for
            // links.
            const qv::test::PipeDeadline deadline(c.pipe ? QStringList{source} : QStringList());
            dialog.cmdOp_Click();
        }

        // A link is described by its target, and a pipe as a named pipe; the rest of the message
        // is the same for both.
        const QString what = c.pipe ? u"a named pipe, not a file"_s : u"a link to "_s + master;
        EXPECT_EQ(m_prompter.messageTexts().join(u'\n').toStdString(),
                  QString(u"The installation file "_s + source + u" is "_s + what + u"; it was not copied."_s + CR +
                          CR +
                          u"Only ordinary files go onto the disk: please put the file itself there and start "
                          "this disk again."_s)
                      .toStdString());
        // Nothing advances: number, button and status stay as they were, the name is absent on the
        // target, and no copied file holds the database's bytes.
        EXPECT_EQ(dialog.InstallDiskNumber, c.disk);
        EXPECT_EQ(dialog.cmdOp->text(), button);
        EXPECT_EQ(dialog.lblStatus->text(), u"Ready"_s);
        EXPECT_FALSE(QFileInfo::exists(target + c.name));
        for (const QString& copied : filesIn(target))
            EXPECT_NE(readBytes(target + copied), "the user database") << copied.toStdString();
        EXPECT_EQ(readBytes(master), "the user database");
        // Puts back an ordinary file with its original content, so the set is complete again for
        // the next case.
        QFile::remove(source);
        writeBytes(source, c.name.toLatin1());
    }
}

// A NETDIR reached through a link (a mounted share) with the set's names in other letter case.
TEST_F(InstallDiskTest, ALinkedNetDirWithNamesInOtherCaseMakesTheDisk)
{
    // The share is a symlink to NETDIR, and setup.exe is stored in lower case; the diskette still
    // gets SETUP.EXE with that file's content, so names are matched ignoring case and written in
    // the set's own spelling.
    const QString share = root() + u"share/"_s;
    ASSERT_TRUE(QFile::link(QDir::cleanPath(netDir()), QDir::cleanPath(share)));
    ASSERT_TRUE(QFile::rename(netDir() + u"SETUP.EXE"_s, netDir() + u"setup.exe"_s));
    DiskOpSetup linked = setup(DiskOpInstallDisks);
    linked.netDir = share;
    frmDiskOp dialog(linked);
    const QString target = folder(u"floppy"_s);
    dialog.txtSearch->setText(target);
    dialog.cmdOp_Click();
    EXPECT_EQ(filesIn(target), (QStringList{u"QVSETUP.EXE"_s, u"SETUP.ARV"_s, u"SETUP.EXE"_s, u"SETUPMN.ARV"_s}));
    EXPECT_EQ(readBytes(target + u"/SETUP.EXE"_s), "SETUP.EXE");
    EXPECT_EQ(dialog.InstallDiskNumber, 2);
}

TEST(InstallDiskTexts, LanguageEntriesJoinTheNumbersAsTheFileGivesThem)
{
    // Shows how the entries join: entry 39 is followed directly by the number, then a space and
    // entry 225, giving "Disk-1 erstellt."; the button joins entry 40 and "2" with no space added,
    // while the title and hint add spaces around the number.
    qv::Language language;
    language.code = u"DEU"_s;
    language.table.resize(230);
    language.table[39] = u"Disk-"_s;
    language.table[225] = u"erstellt."_s;
    language.table[40] = u"Diskette "_s;
    language.table[192] = u"Titel"_s;
    language.table[193] = u"Klicke"_s;
    language.table[226] = u"zum Start."_s;
    EXPECT_EQ(installDiskCreatedMessage(1, language), u"Disk-1 erstellt."_s);
    const InstallDiskTexts texts = installDiskTexts(2, language);
    EXPECT_EQ(texts.button, u"Diskette 2"_s);
    EXPECT_EQ(texts.title, u"Titel 2"_s);
    EXPECT_EQ(texts.hint, u"Klicke 2 zum Start."_s);
}

TEST_F(DiskOpTest, WithALanguageTheDialogAndMessagesTakeItsTexts)
{
    // With a language set, the title comes from entry 34 and the button from entry 37; the button
    // is not bold, but Label8 and Label9 are.
    DiskOpSetup s = setup(DiskOpInstallDisks);
    s.language.code = u"DEU"_s;
    s.language.table.resize(240);
    s.language.table[34] = u"Installationsdisketten"_s;
    s.language.table[37] = u"Diskette eins"_s;
    s.language.table[18] = u"Keine Diskette unter"_s;
    s.language.table[198] = u"Fertig."_s;
    frmDiskOp dialog(s);
    EXPECT_EQ(dialog.windowTitle(), u"Installationsdisketten"_s);
    EXPECT_EQ(dialog.cmdOp->text(), u"Diskette eins"_s);
    EXPECT_FALSE(dialog.cmdOp->font().bold());
    EXPECT_TRUE(dialog.Label8->font().bold());
    EXPECT_TRUE(dialog.Label9->font().bold());

    // Both disk kinds share the entries.
    for (DiskKind kind : {DiskKind::Upgrade, DiskKind::Customize}) {
        // markerMissing and failed both give entry 18, a space, the path, and a full stop;
        // complete is entry 198 for either kind.
        const UpgradeTexts texts = upgradeTexts(kind, s.language);
        EXPECT_EQ(texts.markerMissing(u"/media/x/"_s), u"Keine Diskette unter /media/x/."_s);
        EXPECT_EQ(texts.failed(u"/media/x/"_s), u"Keine Diskette unter /media/x/."_s);
        EXPECT_EQ(texts.complete, u"Fertig."_s);
    }
}

// --- Opening the dialog ----------------------------------------------------------------------

TEST_F(DiskOpTest, EachModeSetsItsTextsAndPath)
{
    // A stored DISKLOC fills the box in every mode except the search, which starts empty.
    qv::IniFile(iniPath()).write(u"MAIN"_s, u"DISKLOC"_s, u"/media/Floppy"_s);
    struct Case
    {
        int mode;
        QString title;
        QString prompt;
        QString button;
        QString hint;
        QString path;
    };
    // Upgrade and customisation share the title and prompt, and differ only in button and hint.
    const QString keepPrompt = u"Enter the path to your diskette below:"_s;
    const Case cases[] = {
        {DiskOpUpgrade, u"Dalvento System Upgrade"_s, keepPrompt, u"Upgrade System"_s,
         u"Click 'Upgrade System' to start."_s, u"/media/Floppy"_s},
        {DiskOpInstallDisks, u"Create Remote User Installation Disks - Disk One"_s,
         u"Enter the path to your BLANK diskette below:"_s, u"Make Disk One"_s,
         u"Click 'Make Disk One' to start."_s, u"/media/Floppy"_s},
        {DiskOpSearch, u"Search For a User by Name"_s, u"Enter as much of the name as you know:"_s,
         u"Search"_s, u"Click 'Search' to start."_s, QString()},
        {DiskOpCustomize, u"Dalvento System Upgrade"_s, keepPrompt, u"Customize System"_s,
         u"Click 'Customize System' to start."_s, u"/media/Floppy"_s},
    };
    for (const Case& c : cases) {
        frmDiskOp dialog(setup(c.mode));
        EXPECT_EQ(dialog.windowTitle(), c.title) << c.mode;
        EXPECT_EQ(dialog.Label4->text(), c.prompt) << c.mode;
        EXPECT_EQ(dialog.cmdOp->text(), c.button) << c.mode;
        EXPECT_EQ(dialog.Label5->text(), c.hint) << c.mode;
        EXPECT_EQ(dialog.txtSearch->text(), c.path) << c.mode;
    }
}

TEST_F(DiskOpTest, TheShownDialogHasTheCaretAfterThePath)
{
    qv::IniFile(iniPath()).write(u"MAIN"_s, u"DISKLOC"_s, u"/media/Floppy/"_s);
    frmDiskOp dialog(setup(DiskOpUpgrade));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The short wait lets the event loop handle the activation before focus and caret are read.
    QTest::qWait(20);
    EXPECT_TRUE(dialog.txtSearch->hasFocus());
    // Typing adds to the stored path rather than replacing it.
    EXPECT_FALSE(dialog.txtSearch->hasSelectedText());
    EXPECT_EQ(dialog.txtSearch->cursorPosition(), dialog.txtSearch->text().size());
}

TEST_F(DiskOpTest, WithoutStoredLocationThePathBoxOffersTheRemovableMedia)
{
    // With no DISKLOC stored, the box offers the removable media folder, with the caret at its
    // end.
    DiskOpSetup s = setup(DiskOpUpgrade);
    s.removableMedia = root() + u"media/ann/"_s;
    frmDiskOp dialog(std::move(s));
    EXPECT_EQ(dialog.txtSearch->text(), root() + u"media/ann/"_s);
    EXPECT_EQ(dialog.txtSearch->cursorPosition(), dialog.txtSearch->text().size());

    // The folder used last comes first.
    qv::IniFile(iniPath()).write(u"MAIN"_s, u"DISKLOC"_s, u"/mnt/usb/"_s);
    frmDiskOp again(setup(DiskOpInstallDisks));
    EXPECT_EQ(again.txtSearch->text(), u"/mnt/usb/"_s);
}

// A QVNET.INI that cannot be read is said as the dialog opens, in the reader's words, and the
// removable media are proposed in place of the folder used last, which is not known.
TEST_F(DiskOpTest, AQvnetIniThatCannotBeReadIsSaidAndTheRemovableMediaProposed)
{
    const QString media = root() + u"media/ann/"_s;
    // Each refused shape is planted at QVNET.INI's path, and plant returns the reader's refusal;
    // the file is removed after each shape so the next one starts from nothing.
    for (const qv::test::RefusedFile& shape : qv::test::refusedFiles()) {
        SCOPED_TRACE(shape.name);
        const QString refusal = shape.plant(iniPath(), qv::SettingsBound);
        m_prompter.clear();
        DiskOpSetup s = setup(DiskOpUpgrade);
        s.removableMedia = media;
        frmDiskOp dialog(std::move(s));
        EXPECT_EQ(dialog.txtSearch->text(), media);
        EXPECT_EQ(m_prompter.messageTexts(),
                  QStringList{refusal + u"\r\rThe folder last used is not known; "_s + media + u" is proposed."_s});
        qv::test::RefusedFile::remove(iniPath());
    }
}

TEST_F(DiskOpTest, TheRemovableMediaFolderOfTheUserThenOfAllThenHome)
{
    const QString home = folder(u"home/ann"_s);
    // chopped(4) drops "/ann", so withUser is the media folder that contains a folder for ann.
    const QString withUser = folder(u"one/media/ann"_s).chopped(4);
    const QString withoutUser = folder(u"two/media"_s);
    struct Case
    {
        const char* what;
        QString mediaRoot;
        QString user;
        QString expected;
    };
    // The order tested: the media folder's subfolder for the user when it exists, else the media
    // folder itself, else home, each with a trailing '/'.
    const Case cases[] = {
        {"the user's own folder", withUser, u"ann"_s, withUser + u"/ann/"_s},
        {"another user's folder is missing", withUser, u"bob"_s, withUser + u'/'},
        {"no folder for the user", withoutUser, u"ann"_s, withoutUser + u'/'},
        {"no user name", withoutUser, QString(), withoutUser + u'/'},
        {"no media folder", root() + u"none"_s, u"ann"_s, home + u'/'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(removableMediaFolder(c.mediaRoot, c.user, home), c.expected) << c.what;
    // The default form must not produce a path with a drive-letter separator.
    EXPECT_FALSE(removableMediaFolder().contains(u":\\"_s));
}

TEST(DiskPath, ATildeMeansTheHomeFolder)
{
    const QString home = u"/home/ann"_s;
    // Only a leading "~" standing alone or followed by a separator is expanded, and backslashes
    // then become '/'; "~x", a leading space, a '~' in mid-path and an empty text stay as typed.
    const std::pair<QString, QString> cases[] = {
        {u"~"_s, u"/home/ann"_s},     {u"~/"_s, u"/home/ann/"_s},
        {u"~/x"_s, u"/home/ann/x"_s}, {u"~\\x\\"_s, u"/home/ann/x/"_s},
        {u"~x"_s, u"~x"_s},           {u" ~/x"_s, u" ~/x"_s},
        {u"/a/~/b"_s, u"/a/~/b"_s},   {u""_s, u""_s},
    };
    for (const auto& [typed, folder] : cases)
        EXPECT_EQ(typedFolder(typed, home), folder) << typed.toStdString();
    // A home given with a trailing '/' does not give a doubled separator.
    EXPECT_EQ(typedFolder(u"~/x"_s, u"/home/ann/"_s), u"/home/ann/x"_s);
    EXPECT_EQ(typedFolder(u"~/x"_s), QDir::homePath() + u"/x"_s);
}

TEST_F(DiskOpTest, FolderChooserFillsThePathBox)
{
    frmDiskOp dialog(setup(DiskOpInstallDisks));
    // The queued path is what the folder chooser returns; the box shows it with '/' added, and an
    // empty answer (cancel) leaves the text unchanged.
    m_prompter.queuePath(root() + u"stick"_s);
    dialog.cmdBrowse->click();
    EXPECT_EQ(dialog.txtSearch->text(), root() + u"stick/"_s);
    m_prompter.queuePath(QString()); // cancelled: the text stays
    dialog.cmdBrowse->click();
    EXPECT_EQ(dialog.txtSearch->text(), root() + u"stick/"_s);
}

// --- Upgrade and customisation ---------------------------------------------------------------

class UpgradeTest : public DiskOpTest
{
protected:
    void SetUp() override
    {
        DiskOpTest::SetUp();
        // Every upgrade test starts with the user database and user folders already in place.
        writeNetwork();
    }

    // The user database and the users' folders.
    void writeNetwork()
    {
        auto db = qv::UserDatabase::create(netDir() + u"MASTER.MDB"_s);
        ASSERT_TRUE(db) << db.error().toStdString();
        // Ann and Clark are users in use with folders, Clark under the thousand folder 001000;
        // QV000002 is a free slot, Bob has no folder, and QV000004's last name is cleared below.
        const QList<qv::UserRecord> rows = {
            {0, u"Adams"_s, u"A"_s, u"Ann"_s, u"QV000001.DIR"_s, u"ANN"_s},
            {0, u"z-Free Slot"_s, QString(), QString(), u"QV000002.DIR"_s, u"QV000002"_s},
            {0, u"Brown"_s, u"B"_s, u"Bob"_s, u"QV000003.DIR"_s, u"BOB"_s}, // folder missing
            {0, u"Nameless"_s, QString(), QString(), u"QV000004.DIR"_s, u"QV000004"_s},
            {0, u"Clark"_s, u"C"_s, u"Cy"_s, u"QV001001.DIR"_s, u"CY"_s},
        };
        for (const qv::UserRecord& row : rows)
            ASSERT_TRUE(db.value().appendSlot(row)) << row.subDir.toStdString();
        // Setting Last_Name to NULL gives a row with no last name at all, which is skipped under
        // AnswerNo as "no last name".
        ASSERT_TRUE(db.value().database().exec(u"UPDATE Users SET Last_Name = NULL WHERE Sub_Dir = ?"_s,
                                               {u"QV000004.DIR"_s}));
        // Every folder except QV000003's is made, so Bob's row is skipped in all scopes.
        for (const QString& user :
             {u"QV000001.DIR"_s, u"QV000002.DIR"_s, u"QV000004.DIR"_s, u"001000/QV001001.DIR"_s})
            QDir().mkpath(netDir() + user);
        // Keeps a copy of the database's bytes, so a test can later prove MASTER.MDB was left
        // unchanged.
        writeBytes(netDir() + u"MASTER.MDB.keep"_s, readBytes(netDir() + u"MASTER.MDB"_s));
    }

    // Path of the instruction file the given disk kind places in one user's folder.
    QString userFile(const QString& user, DiskKind kind) const
    {
        return netDir() + user + u'/' + userInstructionFile(kind);
    }

    // A disk folder with its marker, a program file and a hidden file.
    QString makeDisk(DiskKind kind, const QString& name = u"disk"_s)
    {
        // The hidden file and the subfolder check that hidden files are copied to NETDIR and
        // subfolders are not.
        const QString disk = folder(name) + u'/';
        writeBytes(disk + diskMarkerFile(kind), "instructions");
        writeBytes(disk + u"QVWORK.EXE"_s, "program");
        writeBytes(disk + u".hidden"_s, "hidden");
        QDir().mkpath(disk + u"SUBFOLDER"_s);
        return disk;
    }
};

TEST_F(UpgradeTest, ScopeChoosesTheUsersAndSkippedOnesAreListed)
{
    struct Case
    {
        DiskKind kind;
        int scope;
        QStringList served;
        QStringList notServed;
        QString complete;
        bool typedFromHome = false; // the disk typed as "~/disk", the home folder being the test's
    };
    // AnswerYes serves all four folders, including the free and nameless slots; AnswerNo serves
    // only Ann and Clark. The second upgrade case types the disk as "~/disk/".
    const Case cases[] = {
        {DiskKind::Upgrade,
         qv::AnswerYes,
         {u"QV000001.DIR"_s, u"QV000002.DIR"_s, u"QV000004.DIR"_s, u"001000/QV001001.DIR"_s},
         {},
         u"System Upgrade complete."_s},
        {DiskKind::Upgrade,
         qv::AnswerNo,
         {u"QV000001.DIR"_s, u"001000/QV001001.DIR"_s},
         {u"QV000002.DIR"_s, u"QV000004.DIR"_s},
         u"System Upgrade complete."_s,
         true},
        {DiskKind::Upgrade,
         qv::AnswerNo,
         {u"QV000001.DIR"_s, u"001000/QV001001.DIR"_s},
         {u"QV000002.DIR"_s, u"QV000004.DIR"_s},
         u"System Upgrade complete."_s},
        {DiskKind::Customize,
         qv::AnswerYes,
         {u"QV000001.DIR"_s, u"QV000002.DIR"_s, u"QV000004.DIR"_s, u"001000/QV001001.DIR"_s},
         {},
         u"System customization complete."_s},
        {DiskKind::Customize,
         qv::AnswerNo,
         {u"QV000001.DIR"_s, u"001000/QV001001.DIR"_s},
         {u"QV000002.DIR"_s, u"QV000004.DIR"_s},
         u"System customization complete."_s},
    };
    for (const Case& c : cases) {
        const QString trace = u"kind %1 scope %2"_s.arg(int(c.kind)).arg(c.scope);
        SCOPED_TRACE(trace.toStdString());
        // Removes instruction files from the previous case, so each presence check reflects only
        // this case.
        for (const QString& user : c.served + c.notServed)
            QFile::remove(userFile(user, c.kind));
        m_prompter.clear();
        const QString made = makeDisk(c.kind);
        const QString disk = c.typedFromHome ? u"~/disk/"_s : made;
        // HOME is pointed at the root so "~/disk/" resolves to the disk just made, and it is
        // restored right after the press, before any ASSERT can end the test early.
        const QByteArray home = qgetenv("HOME");
        if (c.typedFromHome)
            qputenv("HOME", QFile::encodeName(root()));
        frmDiskOp dialog(setup(c.kind == DiskKind::Upgrade ? DiskOpUpgrade : DiskOpCustomize, c.scope));
        dialog.txtSearch->setText(disk.chopped(1));
        // The queued Yes answers the question listing the files to copy, which is the first of the
        // two messages.
        m_prompter.queueAnswer(qv::AnswerYes);
        dialog.cmdOp_Click();
        qputenv("HOME", home);

        for (const QString& user : c.served)
            EXPECT_EQ(readBytes(userFile(user, c.kind)), "instructions") << user.toStdString();
        for (const QString& user : c.notServed)
            EXPECT_FALSE(QFile::exists(userFile(user, c.kind))) << user.toStdString();
        EXPECT_EQ(readBytes(netDir() + u"QVWORK.EXE"_s), "program");
        EXPECT_EQ(readBytes(netDir() + u".hidden"_s), "hidden");
        EXPECT_FALSE(QFileInfo::exists(netDir() + u"SUBFOLDER"_s));

        const QStringList texts = m_prompter.messageTexts();
        ASSERT_EQ(texts.size(), 2);
        // The closing message follows the complete text, two CRs and the list of skipped users;
        // "no last name" appears only under AnswerNo, because AnswerYes serves that row.
        EXPECT_TRUE(texts.at(1).startsWith(c.complete + CR + CR + u"These users were skipped:"_s));
        EXPECT_TRUE(texts.at(1).contains(u"QV000003.DIR: the user folder is missing"_s));
        EXPECT_EQ(texts.at(1).contains(u"QV000004.DIR: no last name"_s), c.scope == qv::AnswerNo);
        EXPECT_EQ(dialog.lblStatus->text(), u"Ready"_s);
        EXPECT_TRUE(dialog.cmdOp->isEnabled());
        EXPECT_TRUE(dialog.txtSearch->isEnabled());
        EXPECT_EQ(dialog.txtSearch->text(), disk);
        // Only the upgrade stores the disk path in DISKLOC; customisation leaves it empty. The key
        // is cleared after each case.
        if (c.kind == DiskKind::Upgrade)
            EXPECT_EQ(diskLoc(), disk);
        else
            EXPECT_EQ(diskLoc(), QString());
        qv::IniFile(iniPath()).write(u"MAIN"_s, u"DISKLOC"_s, QString());
    }
}

// A user folder or thousand folder that is a link gets nothing, wherever it leads: its row is
// skipped with the link and where it leads, and the other users are served. The link leads to
// NETDIR, to the folder of a free slot that is not served, or outside NETDIR.
TEST_F(UpgradeTest, AUserBehindALinkIsSkippedAndGetsNothing)
{
    using namespace corvanta::test;
    qv::addNetworkFolder(netDir());
    const QString outside = root() + u"outside"_s;
    for (const DiskKind kind : {DiskKind::Upgrade, DiskKind::Customize}) {
        for (const LinkCase& c : LinkCases) {
            SCOPED_TRACE(std::string(c.name) + (kind == DiskKind::Upgrade ? ", upgrade" : ", customisation"));
            // Each case is rebuilt from scratch, removing NETDIR, the outside folder and the disk,
            // so one case's link cannot affect the next.
            for (const QString& folder : QStringList{netDir(), outside, root() + u"disk"_s})
                QDir(folder).removeRecursively();
            QDir().mkpath(netDir());
            writeNetwork();
            m_prompter.clear();
            const bool userLevel = c.level == LinkedLevel::UserFolder;
            // The number given is the user whose folder becomes the link: 1 at the user level, or
            // 1001 at the thousand-folder level.
            const PlantedLink link = plantLink(c, netDir(), userLevel ? 1 : 1001, 2, outside);
            const QString disk = makeDisk(kind);
            // Snapshots taken before and after the press; once the files the operation is expected
            // to write are removed, no difference may remain.
            auto before = snapshotOf({netDir(), outside});

            frmDiskOp dialog(setup(kind == DiskKind::Upgrade ? DiskOpUpgrade : DiskOpCustomize, qv::AnswerNo));
            dialog.txtSearch->setText(disk);
            m_prompter.queueAnswer(qv::AnswerYes);
            dialog.cmdOp_Click();

            const QStringList said = m_prompter.messageTexts();
            ASSERT_EQ(said.size(), 2);
            const QString subDir = userLevel ? u"QV000001.DIR"_s : u"QV001001.DIR"_s;
            const QStringList lines = said.at(1).split(CR);
            EXPECT_TRUE(lines.contains(u"These users were skipped:"_s) &&
                        lines.contains(subDir + u": "_s + link.message()))
                << said.at(1).toStdString();
            // What the operation writes: the disk's files in NETDIR, and the one user in use
            // whose folder is its own.
            const QString served = netDir() + (userLevel ? u"001000/QV001001.DIR/"_s : u"QV000001.DIR/"_s) +
                                   userInstructionFile(kind);
            auto after = snapshotOf({netDir(), outside});
            EXPECT_EQ(after.value(served), "file:instructions");
            for (const QString& written : QStringList{served, netDir() + diskMarkerFile(kind),
                                                      netDir() + u"QVWORK.EXE"_s, netDir() + u".hidden"_s})
                after.remove(written);
            EXPECT_EQ(changedEntries(before, after), std::vector<std::string>());
        }
    }
}

// A NETDIR reached through a link (a mounted share) and user folders spelt in other letter case
// are served as any other.
TEST_F(UpgradeTest, ALinkedNetDirAndFoldersInOtherCaseAreServed)
{
    // User folders are renamed into other letter case, and the network is reached through a
    // symlink named share.
    ASSERT_TRUE(QDir().rename(netDir() + u"QV000001.DIR"_s, netDir() + u"qv000001.dir"_s));
    ASSERT_TRUE(QDir().rename(netDir() + u"001000/QV001001.DIR"_s, netDir() + u"001000/Qv001001.Dir"_s));
    const QString share = root() + u"share/"_s;
    ASSERT_TRUE(QFile::link(QDir::cleanPath(netDir()), QDir::cleanPath(share)));
    qv::addNetworkFolder(share);
    writeBytes(share + diskMarkerFile(DiskKind::Upgrade), "instructions");

    const auto served = distributeToUsers(share, u"MASTER.MDB"_s, DiskKind::Upgrade, false);
    ASSERT_TRUE(served) << served.error().toStdString();
    // Both users in use are served in their existing folders; no folder in the console's own
    // spelling is created.
    EXPECT_EQ(served.value().served, 2);
    EXPECT_EQ(readBytes(netDir() + u"qv000001.dir/QVNET.DEF"_s), "instructions");
    EXPECT_EQ(readBytes(netDir() + u"001000/Qv001001.Dir/QVNET.DEF"_s), "instructions");
    EXPECT_FALSE(QFileInfo::exists(netDir() + u"QV000001.DIR"_s)) << "no folder in the console's spelling";
}

// The instructions go out of NETDIR as the file they are: a link at the marker's name there is
// not followed into the users' folders.
TEST_F(UpgradeTest, AMarkerInNetDirThatIsALinkIsNotCopiedToTheUsers)
{
    // The upgrade marker UPGRADE.DEF is made a symlink to MASTER.MDB, so no user is served and the
    // skip list names where the link leads.
    ASSERT_TRUE(QFile::link(netDir() + u"MASTER.MDB"_s, netDir() + diskMarkerFile(DiskKind::Upgrade)));
    const auto served = distributeToUsers(netDir(), u"MASTER.MDB"_s, DiskKind::Upgrade, false);
    ASSERT_TRUE(served) << served.error().toStdString();
    EXPECT_EQ(served.value().served, 0);
    EXPECT_TRUE(served.value().skipped.join(u'\n').contains(u"UPGRADE.DEF: it is a link to "_s + netDir() +
                                                             u"MASTER.MDB"_s))
        << served.value().skipped.join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(userFile(u"QV000001.DIR"_s, DiskKind::Upgrade)));
}

TEST_F(UpgradeTest, TheNetworksDatabasesGroupsAndAnalysesAreNeverReplaced)
{
    const QString disk = makeDisk(DiskKind::Upgrade);
    // A file named like a temporary part file, refused along with the network's databases and
    // group and report files.
    const QString temporary = u".LAST.INI~otherhost~corvanta~12~1.qvpart"_s;
    const QStringList protectedFiles = {u"MASTER.MDB"_s,   u"talydata.mdb"_s, u"SURVEY.MDB"_s,
                                        u"Accounts.GRP"_s, u"Weekly.rpt"_s,   u"Weekly.gsp"_s,
                                        u"Monday.RPB"_s,   u"TALYDATA.CHK"_s, u"talydata.job"_s,
                                        u"UPDATED.DAT"_s,  u"MASTER.V50"_s,   temporary};
    for (const QString& name : protectedFiles)
        writeBytes(disk + name, "from the disk");
    writeBytes(netDir() + u"Accounts.GRP"_s, "our group");
    QFile::link(disk + u"QVWORK.EXE"_s, disk + u"LINK.EXE"_s);

    // The database name is matched ignoring case, so "Master.Mdb" refuses MASTER.MDB; both lists
    // are sorted ignoring case, and the symlink LINK.EXE appears in neither list.
    const DiskPlan plan = planDiskCopy(disk, u"Master.Mdb"_s);
    EXPECT_EQ(plan.copy, (QStringList{u".hidden"_s, u"QVWORK.EXE"_s, u"UPGRADE.DEF"_s}));
    EXPECT_EQ(plan.refused,
              (QStringList{temporary, u"Accounts.GRP"_s, u"MASTER.MDB"_s, u"MASTER.V50"_s, u"Monday.RPB"_s,
                           u"SURVEY.MDB"_s, u"TALYDATA.CHK"_s, u"talydata.job"_s, u"talydata.mdb"_s,
                           u"UPDATED.DAT"_s, u"Weekly.gsp"_s, u"Weekly.rpt"_s}));

    frmDiskOp dialog(setup(DiskOpUpgrade, qv::AnswerYes));
    dialog.txtSearch->setText(disk);
    m_prompter.queueAnswer(qv::AnswerYes);
    dialog.cmdOp_Click();
    // The first message is the question, which names both the files to copy and those left out.
    const QString question = m_prompter.messageTexts().first();
    EXPECT_TRUE(question.contains(u"QVWORK.EXE"_s));
    EXPECT_TRUE(question.contains(u"left out"_s));
    EXPECT_TRUE(question.contains(u"Weekly.rpt"_s));

    // MASTER.MDB matches the kept copy and Accounts.GRP keeps NETDIR's own content; the other
    // refused names never reach NETDIR, and neither does the link.
    EXPECT_EQ(readBytes(netDir() + u"MASTER.MDB"_s), readBytes(netDir() + u"MASTER.MDB.keep"_s));
    EXPECT_EQ(readBytes(netDir() + u"Accounts.GRP"_s), "our group");
    // mid(1) skips MASTER.MDB, which exists in NETDIR from SetUp.
    for (const QString& name : protectedFiles.mid(1)) {
        if (name != u"Accounts.GRP"_s) {
            EXPECT_FALSE(QFileInfo::exists(netDir() + name)) << name.toStdString();
        }
        EXPECT_TRUE(question.contains(name)) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(netDir() + u"LINK.EXE"_s));
    EXPECT_EQ(readBytes(userFile(u"QV000001.DIR"_s, DiskKind::Upgrade)), "instructions");
}

TEST_F(UpgradeTest, TheUserDatabaseOfTheWorkingFolderIsNeverUsed)
{
    // A user database of the same name in the working folder, whose only user has a folder.
    const QString elsewhere = folder(u"cwd"_s);
    {
        // The block ends this database's handle before the distribution runs.
        auto other = qv::UserDatabase::create(elsewhere + u"/MASTER.MDB"_s);
        ASSERT_TRUE(other);
        ASSERT_TRUE(other.value().appendSlot({0, u"Other"_s, {}, {}, u"QV000002.DIR"_s, u"OTHER"_s}));
    }
    writeBytes(netDir() + diskMarkerFile(DiskKind::Upgrade), "instructions");
    const QString before = QDir::currentPath();
    // The working folder is switched to the other database's folder and restored right after the
    // call, before any ASSERT.
    ASSERT_TRUE(QDir::setCurrent(elsewhere));
    auto served = distributeToUsers(netDir(), u"MASTER.MDB"_s, DiskKind::Upgrade, false);
    QDir::setCurrent(before);
    ASSERT_TRUE(served) << served.error().toStdString();
    // NETDIR's users in use with a folder: QV000001 and QV001001.
    EXPECT_EQ(served.value().served, 2);
    EXPECT_EQ(readBytes(userFile(u"001000/QV001001.DIR"_s, DiskKind::Upgrade)), "instructions");
    // QV000002, the only user of the working folder's database, gets nothing.
    EXPECT_FALSE(QFile::exists(userFile(u"QV000002.DIR"_s, DiskKind::Upgrade)));
}

TEST_F(UpgradeTest, DecliningTheFileListCopiesNothing)
{
    // Answering No to the file list leaves only that question, with no marker in NETDIR, no user
    // file, and the button enabled again.
    const QString disk = makeDisk(DiskKind::Customize);
    frmDiskOp dialog(setup(DiskOpCustomize, qv::AnswerYes));
    dialog.txtSearch->setText(disk);
    m_prompter.queueAnswer(qv::AnswerNo);
    dialog.cmdOp_Click();
    EXPECT_EQ(m_prompter.messageTexts().size(), 1);
    EXPECT_FALSE(QFile::exists(netDir() + u"QVCUSTOM.DEF"_s));
    EXPECT_FALSE(QFile::exists(userFile(u"QV000001.DIR"_s, DiskKind::Customize)));
    EXPECT_TRUE(dialog.cmdOp->isEnabled());
}

TEST_F(UpgradeTest, ADiskWithoutItsMarkerIsRefusedBeforeAnythingIsCopied)
{
    // The upgrade remembers the path it was given all the same; the customisation never does.
    struct Case
    {
        int mode;
        DiskKind wrongMarker;
        QString lead;
        bool remembered;
    };
    // Each disk carries the other kind's marker; only the upgrade stores the path it was given.
    const Case cases[] = {
        {DiskOpUpgrade, DiskKind::Customize, u"Could not find an upgrade disk at "_s, true},
        {DiskOpCustomize, DiskKind::Upgrade, u"Could not find an Dalvento Customization Disk at "_s, false},
    };
    for (const Case& c : cases) {
        m_prompter.clear();
        // DISKLOC is reset before each case, so the final check shows whether this case wrote it.
        qv::IniFile(iniPath()).write(u"MAIN"_s, u"DISKLOC"_s, u"/old/place/"_s);
        const QString disk = makeDisk(c.wrongMarker, u"wrong"_s + QString::number(c.mode));
        const QStringList before = filesIn(netDir());
        frmDiskOp dialog(setup(c.mode, qv::AnswerYes));
        // Typed without the separator; the message and DISKLOC both carry the path with '/'.
        dialog.txtSearch->setText(disk.chopped(1));
        dialog.cmdOp_Click();
        EXPECT_EQ(m_prompter.messageTexts(), QStringList{c.lead + disk + u'.'});
        // NETDIR's listing is unchanged, so nothing was copied.
        EXPECT_EQ(filesIn(netDir()), before);
        EXPECT_TRUE(dialog.cmdOp->isEnabled());
        EXPECT_EQ(diskLoc(), c.remembered ? disk : u"/old/place/"_s) << c.mode;
    }
}

// The disk path an upgrade remembers goes into QVNET.INI only as the rule of saves lets it: a link
// there to another account's file, to a pipe, a device or nothing, or a pipe, a socket or a device
// in its place, is named once in the console's message and left as it stood.
TEST_F(UpgradeTest, ADiskLocationTheRuleOfSavesRefusesIsNamedOnce)
{
    const QString elsewhere = root() + u"elsewhere"_s;
    const QString disk = makeDisk(DiskKind::Customize, u"wrong"_s);
    // A customisation disk in upgrade mode fails on its marker, which leads to the DISKLOC save
    // where each planted shape stands.
    for (const qv::test::StandingCase& c : qv::test::standingCases()) {
        SCOPED_TRACE(c.name);
        m_prompter.clear();
        frmDiskOp dialog(setup(DiskOpUpgrade, qv::AnswerYes));
        const qv::test::StandingAtName standing(c.at, iniPath(), elsewhere);
        const qv::test::PipeDeadline deadline(standing.pipes());
        dialog.txtSearch->setText(disk.chopped(1));
        dialog.cmdOp_Click();
        ASSERT_EQ(m_prompter.messageTexts().size(), 2);
        EXPECT_EQ(m_prompter.messageTexts()[0], u"Could not find an upgrade disk at "_s + disk + u'.');
        EXPECT_TRUE(m_prompter.messageTexts()[1].contains(standing.refusal()))
            << m_prompter.messageTexts()[1].toStdString();
        EXPECT_TRUE(standing.changes().isEmpty()) << standing.changes().join(u'\n').toStdString();
        EXPECT_TRUE(dialog.cmdOp->isEnabled());
    }
}

TEST_F(UpgradeTest, AnUnreadableUserDatabaseIsReportedAfterTheCopy)
{
    // With no MASTER.MDB, the copy still goes ahead once confirmed; the failure is the second
    // message, beginning with the disk lead and two CRs, and DISKLOC is stored.
    QFile::remove(netDir() + u"MASTER.MDB"_s);
    const QString disk = makeDisk(DiskKind::Upgrade);
    frmDiskOp dialog(setup(DiskOpUpgrade, qv::AnswerYes));
    dialog.txtSearch->setText(disk);
    m_prompter.queueAnswer(qv::AnswerYes);
    dialog.cmdOp_Click();
    ASSERT_EQ(m_prompter.messageTexts().size(), 2);
    EXPECT_TRUE(m_prompter.messageTexts().at(1).startsWith(u"Could not find an upgrade disk at "_s + disk +
                                                           u'.' + CR + CR));
    EXPECT_EQ(diskLoc(), disk);
}

// --- Search ----------------------------------------------------------------------------------

TEST_F(DiskOpTest, SearchHandsTheTextToTheRosterAndCloses)
{
    // A stored DISKLOC must neither fill nor be changed by the search; the callback records the
    // text and reports no user for "zz".
    qv::IniFile(iniPath()).write(u"MAIN"_s, u"DISKLOC"_s, u"/media/x/"_s);
    QString searched;
    DiskOpSetup s = setup(DiskOpSearch);
    s.searchRoster = [&searched](const QString& text) {
        searched = text;
        return text != u"zz"_s;
    };
    frmDiskOp dialog(std::move(s));
    dialog.show();
    // No user at or after the text: the window stays and says so.
    dialog.txtSearch->setText(u"zz"_s);
    // A false result keeps the window open with a status naming the text; a true result accepts
    // and hides it.
    dialog.cmdOp_Click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.lblStatus->text(), u"No user found at or after \"zz\"."_s);
    dialog.txtSearch->setText(u"O'Brien"_s);
    dialog.cmdOp_Click();
    EXPECT_EQ(searched, u"O'Brien"_s);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(diskLoc(), u"/media/x/"_s);
}

} // namespace
