/*
 * Tests the settings wizard, frmQuickSet, in two ways. WizardTest builds it directly over a plain
 * UserSettings value, read through one function and written through a counting one. WizardFromPane
 * opens it modally from the main window's button and drives it from a timer. The tests walk the
 * seven pages with the navigation buttons, check that the controls open on the pane's values, that
 * Apply writes every control back in one write, and that Cancel or closing the frame writes
 * nothing. Profiles are loaded and saved through the test prompter's queued paths and answers, and
 * language files in a temporary program folder show that the wizard translates its own texts while
 * profiles and the pane keep English colour names.
 */
#include "ConsoleFixture.h"
#include "SettingsFixture.h"
#include "SettingsProfile.h"
#include "frmQuickSet.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SiteFiles.h"
#include "tests/support/TestPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

using test::fullSettings;
using test::readFile;
using test::writeFile;

// A wizard language file: the texts the code uses, colour names in lower case (the lists show
// them upper-cased) beginning with the given stem, and the caption of "Next".
QByteArray wizardLanguageFile(const QByteArray& colourStem)
{
    // Each numbered line pairs an English text with its translation, and the tests expect the
    // translation to be shown: entries 12 and 5 give the counter "Seite 1 von 7", and entry 8
    // gives the caption of Next.
    QByteArray text =
        "\"Arial\"\r\n1,\"Quorvane\",\"Assistent\"\r\n5,\"of\",\"von\"\r\n12,\"Page\",\"Seite\"\r\n"
        "8,\"&Next >\",\"&Weiter >\"\r\n20,\"Introduction\",\"Einleitung\"\r\n"
        "76,\"Rest seconds\",\"Pause in Sekunden:\"\r\n89,\"Rest minutes\",\"Pause in Minuten:\"\r\n"
        "125,\"loaded\",\"Profil geladen.\"\r\n126,\"saved\",\"Profil gespeichert.\"\r\n";
    // Sixteen colour entries numbered 32 to 47, entry 32 + i reading the stem followed by i; with
    // "farbe " entry 45 reads "farbe 13", which the lists show upper-cased as "FARBE 13".
    for (int i = 0; i < 16; ++i)
        text += QByteArray::number(32 + i) + ",\"colour\",\"" + colourStem + QByteArray::number(i) + "\"\r\n";
    return text;
}

// The wizard over a settings pane that is a plain value here; writes to it are counted.
class WizardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Files are named by plain concatenation onto this folder, so the trailing slash must
        // stay.
        m_program = m_dir.path() + u'/';
        // The tests compare whole UserSettings values against fullSettings() again, so the pane
        // must start equal to it.
        m_pane = fullSettings();
        writeFile(m_program + u"Wizard.AAA"_s, wizardLanguageFile("farbe "));
        // The two files differ only in the colour stem, so a profile saved under one and loaded
        // under the other shows that the file keeps the colour itself, not its translated name.
        writeFile(m_program + u"Wizard.BBB"_s, wizardLanguageFile("couleur "));
    }

    // Builds a new wizard over the current m_pane on each call; the tests that pass no code expect
    // the English texts.
    std::unique_ptr<frmQuickSet> open(const QString& languageCode = QString())
    {
        WizardServices services{m_program, languageCode, &m_prompter, u"Corvanta"_s, m_program, {}};
        // The reader hands the wizard m_pane and the writer replaces it and counts, so a test can
        // tell an Apply (one write) from Cancel or a closed frame (none), even when the values
        // written equal the old ones.
        WizardPaneLink link{[this] { return m_pane; },
                            [this](const UserSettings& s) {
                                m_pane = s;
                                ++m_writes;
                            }};
        return std::make_unique<frmQuickSet>(services, link);
    }

    QTemporaryDir m_dir;
    QString m_program;
    // Serves queued file-dialog paths and answers in the order queued, and records each message
    // and prompt the wizard shows.
    qv::TestPrompter m_prompter;
    UserSettings m_pane;
    int m_writes = 0;
};

// cmdNav holds four buttons: by the clicks below, 0 returns to the first page, 1 goes back one, 2
// is Next and 3 jumps to the last page.
TEST_F(WizardTest, NavigationButtonsAndPageCounter)
{
    auto wizard = open();
    const auto states = [&wizard] {
        QList<bool> enabled;
        for (QPushButton* button : wizard->cmdNav)
            enabled << button->isEnabled();
        return enabled;
    };
    EXPECT_EQ(wizard->pages->currentWidget(), wizard->pnlQuick[0]);
    EXPECT_EQ(wizard->Label6[5]->text(), u"Page 1 of 7"_s);
    // On the first page only Next and the jump to the last page are enabled.
    EXPECT_EQ(states(), QList<bool>({false, false, true, true}));

    wizard->cmdNav[2]->click();
    wizard->cmdNav[2]->click();
    // Two clicks of Next from page 1 reach page 3; the counter is one-based, while pnlQuick and
    // currentPage() count from zero.
    EXPECT_EQ(wizard->Label6[5]->text(), u"Page 3 of 7"_s);
    EXPECT_EQ(wizard->pages->currentWidget(), wizard->pnlQuick[2]);
    EXPECT_EQ(states(), QList<bool>({true, true, true, true}));

    wizard->cmdNav[1]->click();
    EXPECT_EQ(wizard->Label6[5]->text(), u"Page 2 of 7"_s);

    // Finish only moves to the last page.
    wizard->checks[chkBattery]->setChecked(false);
    // The cleared box is not yet applied: jumping to the last page writes nothing, so the pane
    // keeps the box set.
    wizard->cmdNav[3]->click();
    EXPECT_EQ(wizard->Label6[5]->text(), u"Page 7 of 7"_s);
    EXPECT_EQ(wizard->pages->currentWidget(), wizard->pnlQuick[6]);
    // On the last page Next and the jump are disabled and both backward buttons are enabled.
    EXPECT_EQ(states(), QList<bool>({true, true, false, false}));
    EXPECT_EQ(m_writes, 0);
    EXPECT_TRUE(m_pane.checks[chkBattery]);

    // Calling the handler directly bypasses the disabled button, so this checks the bound inside
    // the handler itself.
    wizard->cmdNav_Click(2); // Next on the last page stays there
    EXPECT_EQ(wizard->currentPage(), 6);
    wizard->cmdNav[0]->click();
    EXPECT_EQ(wizard->Label6[5]->text(), u"Page 1 of 7"_s);
    // Going back one page from the first page stays on page index 0.
    wizard->cmdNav_Click(1);
    EXPECT_EQ(wizard->currentPage(), 0);
}

// The colour lists hold sixteen upper-case English names in a fixed order; a pane name found there
// selects its index, and any other name leaves no selection.
TEST_F(WizardTest, OpensOnThePanesValues)
{
    m_pane.colours = {u"BLACK"_s, u"DARK GRAY"_s, u"PINK"_s};
    auto wizard = open();
    // BLACK is item 1 and DARK GRAY item 15 of the English list; item 0 is GRAY, as the Apply test
    // shows.
    EXPECT_EQ(wizard->comboColor[0]->currentIndex(), 1);
    EXPECT_EQ(wizard->comboColor[1]->currentIndex(), 15);
    EXPECT_EQ(wizard->comboColor[2]->currentIndex(), -1); // not among the 16 colours
    EXPECT_EQ(wizard->comboColor[0]->count(), 16);
    EXPECT_TRUE(wizard->checks[chkBattery]->isChecked());
    // fullSettings has the first level mandatory and the second not; by the Apply test its whole
    // row reads true, false, true, false, true.
    EXPECT_TRUE(wizard->optMandatoryYes[0]->isChecked());
    EXPECT_TRUE(wizard->optMandatoryNo[1]->isChecked());
    for (int i = 0; i < SliderCount; ++i) {
        // Each slider shows the pane's text as an integer and its label repeats that text, so
        // these values must lie within each slider's range.
        EXPECT_EQ(QString::number(wizard->hscrollKeyboard[i]->value()), m_pane.sliders[i]) << i;
        EXPECT_EQ(wizard->lblKeyboard[i]->text(), m_pane.sliders[i]) << i;
    }
    // The pane's box is set, so the rest row reads in seconds.
    EXPECT_EQ(wizard->pnlKeyboard20->text(), u"Rest seconds to reduce a level:"_s);
    // click() toggles the box, which fullSettings sets, so the caption switches to minutes at
    // once, before any Apply.
    wizard->checks[chkSeconds]->click();
    EXPECT_EQ(wizard->pnlKeyboard20->text(), u"Rest minutes to reduce a level:"_s);

    // A slider's label follows it.
    wizard->hscrollKeyboard[17]->setSliderPosition(33);
    EXPECT_EQ(wizard->lblKeyboard[17]->text(), u"33"_s);
}

// Every control is changed away from the fullSettings value, and Apply on the last page must then
// write all of them in one call and accept the dialog.
TEST_F(WizardTest, ApplyCopiesEveryControlBack)
{
    auto wizard = open();
    // Items 0, 8 and 15 of the English list are GRAY, WHITE and DARK GRAY, the names expected
    // below.
    wizard->comboColor[0]->setCurrentIndex(0);
    wizard->comboColor[1]->setCurrentIndex(8);
    wizard->comboColor[2]->setCurrentIndex(15);
    // Each of these boxes is set in fullSettings, so one click clears it, and the expected pane
    // has every profile box false.
    for (CheckBox box : profileCheckBoxes())
        wizard->checks[box]->click();
    for (int i = 0; i < MandatoryLevels; ++i)
        (m_pane.mandatory[i] ? wizard->optMandatoryNo[i] : wizard->optMandatoryYes[i])->click();
    for (int i = 0; i < SliderCount; ++i)
        wizard->hscrollKeyboard[i]->setValue(i + 2);

    wizard->cmdNav[3]->click();
    wizard->cmdApply->click();

    UserSettings expected = fullSettings();
    expected.colours = {u"GRAY"_s, u"WHITE"_s, u"DARK GRAY"_s};
    for (CheckBox box : profileCheckBoxes())
        expected.checks[box] = false;
    expected.mandatory = {false, true, false, true, false};
    for (int i = 0; i < SliderCount; ++i)
        expected.sliders[i] = QString::number(i + 2);
    EXPECT_EQ(m_writes, 1);
    EXPECT_EQ(m_pane, expected); // the boxes the wizard lacks (STARTWINDOWS, LOG, ...) as they were
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
}

TEST_F(WizardTest, ApplyWithoutChangesGivesThePaneItsOwnValues)
{
    // Values the controls cannot show go back as the pane held them.
    m_pane.colours[WindowColour] = u"PINK"_s;
    // 600 lies above what slider 0 can show, and slider 16 gets no text at all.
    m_pane.sliders[0] = u"600"_s;
    m_pane.sliders[16] = QString();
    const UserSettings before = m_pane;
    auto wizard = open();
    // The slider clamps 600 to 500, yet Apply below still writes "600" because the control was
    // never moved.
    EXPECT_EQ(wizard->hscrollKeyboard[0]->value(), 500);
    // The handler is called directly without first moving to the last page, and one write is still
    // made.
    wizard->cmdApply_Click();
    EXPECT_EQ(m_writes, 1);
    EXPECT_EQ(m_pane, before);
}

// A loaded profile and changed controls reach the pane only through Apply: both the Close button
// and the window frame leave it at fullSettings and write nothing.
TEST_F(WizardTest, CancelAndTheFrameLeaveThePaneAlone)
{
    // In MAIN the profile sets a colour and a box; in KEYBOARD it has a WORK of 0, which the
    // wizard refuses, and a REST of 9, which it takes.
    const QString profile = writeFile(m_program + u"OTHER.QVP"_s, "[MAIN]\r\nTIMECOLOR=BLUE\r\nBATTERY=NO\r\n"
                                                                  "[KEYBOARD]\r\nWORK=0\r\nREST=9\r\n");
    {
        auto wizard = open();
        wizard->checks[chkPersist]->click();
        wizard->hscrollKeyboard[5]->setValue(77);
        // The next file dialog returns this path.
        m_prompter.queuePath(profile);
        wizard->cmdLoadProfile->click();
        EXPECT_EQ(wizard->comboColor[TimerColour]->currentText(), u"BLUE"_s);
        EXPECT_FALSE(wizard->checks[chkBattery]->isChecked());
        // REST from the profile lands on slider 1.
        EXPECT_EQ(wizard->hscrollKeyboard[1]->value(), 9);
        EXPECT_EQ(wizard->hscrollKeyboard[0]->value(), 40); // 0 is refused and named
        // A load with a refused key reports with an exclamation, while a clean load reports as
        // information, as the pane test of a copied LAST.INI shows.
        ASSERT_EQ(m_prompter.messages().size(), 1);
        EXPECT_EQ(m_prompter.messages().first().kind, qv::PromptKind::Exclamation);
        EXPECT_TRUE(m_prompter.messages().first().text.contains(u"\rKEYBOARD WORK=0"_s));
        EXPECT_TRUE(m_prompter.messages().first().text.startsWith(
            u"Your profile has been loaded into the wizard."_s));

        // Close rejects the dialog, and the unique_ptr destroys it at the end of the block.
        wizard->cmdClose->click();
        EXPECT_EQ(wizard->result(), QDialog::Rejected);
    }
    {
        auto wizard = open();
        // Shown without exec, so close() sends the same close event the window frame would.
        wizard->show();
        wizard->checks[chkPersist]->click();
        wizard->close();
        EXPECT_FALSE(wizard->isVisible());
    }
    // Not one write reached the pane from either wizard.
    EXPECT_EQ(m_writes, 0);
    EXPECT_EQ(m_pane, fullSettings());
}

// With the code AAA the title, counter, buttons, headings, colour names and rest caption all come
// from Wizard.AAA.
TEST_F(WizardTest, TranslatedFromItsOwnLanguageFile)
{
    // DARK RED is item 13, so its translated name is "FARBE 13".
    m_pane.colours[WindowColour] = u"DARK RED"_s;
    auto wizard = open(u"AAA"_s);
    EXPECT_EQ(wizard->windowTitle(), u"Assistent"_s);
    EXPECT_EQ(wizard->Label6[5]->text(), u"Seite 1 von 7"_s);
    EXPECT_EQ(wizard->cmdNav[2]->text(), u"&Weiter >"_s);
    EXPECT_EQ(wizard->Label6[0]->text(), u"Einleitung"_s);
    // Headings keep their bold font when their text is replaced.
    EXPECT_TRUE(wizard->Label6[0]->font().bold());
    EXPECT_EQ(wizard->comboColor[2]->itemText(0), u"FARBE 0"_s);
    EXPECT_EQ(wizard->comboColor[2]->currentText(), u"FARBE 13"_s);
    // The translation replaces the whole caption, not only the words of the entry's English text.
    EXPECT_EQ(wizard->pnlKeyboard20->text(), u"Pause in Sekunden:"_s);
    wizard->checks[chkSeconds]->setChecked(false);
    EXPECT_EQ(wizard->pnlKeyboard20->text(), u"Pause in Minuten:"_s);

    // A code without its file leaves the wizard in English, and says so.
    auto english = open(u"CCC"_s);
    EXPECT_EQ(english->Label6[5]->text(), u"Page 1 of 7"_s);
    EXPECT_EQ(english->comboColor[0]->itemText(0), u"GRAY"_s);
    EXPECT_EQ(m_prompter.messages().size(), 1);
}

// Colours are saved by their English names whatever language is shown, so a profile saved under
// AAA and loaded under BBB selects the same colours, and Apply gives the pane the English names
// again.
TEST_F(WizardTest, AProfileKeepsItsColoursAcrossLanguages)
{
    m_pane.colours = {u"MAGENTA"_s, u"DARK CYAN"_s, u"YELLOW"_s};
    {
        auto wizard = open(u"AAA"_s);
        // The folder's dot must not be taken as the file's extension.
        QDir().mkpath(m_program + u"Profiles.2001"_s);
        // Each save button takes the next queued path: the first save goes to
        // Profiles.2001/office, the second to the program folder.
        m_prompter.queuePath(m_program + u"Profiles.2001/office"_s); // a dot in a folder: no extension
        m_prompter.queuePath(m_program + u"office"_s);
        wizard->cmdSaveProfile[0]->click();
        wizard->cmdSaveProfile[1]->click();
    }
    EXPECT_EQ(m_prompter.messageTexts(), QStringList({u"Profil gespeichert."_s, u"Profil gespeichert."_s}));
    // The file in the dotted folder keeps the bare name office, while the plain name gets .QVP
    // added.
    EXPECT_TRUE(QFileInfo(m_program + u"Profiles.2001/office"_s).isFile());
    const QByteArray saved = readFile(m_program + u"office.QVP"_s);
    // The keys carry English names though the wizard showed its translated ones: YELLOW and DARK
    // CYAN from the pane's third and second colours.
    EXPECT_TRUE(saved.contains("WINDOWCOLOR=YELLOW\r\nTIMECOLOR=DARK CYAN\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("BATTERY=YES\r\n"));

    // A default pane makes sure that every value Apply writes below comes from the loaded profile.
    m_pane = UserSettings();
    m_prompter.clear();
    auto wizard = open(u"BBB"_s);
    m_prompter.queuePath(m_program + u"office.QVP"_s);
    wizard->cmdLoadProfile->click();
    EXPECT_EQ(m_prompter.messageTexts(), QStringList({u"Profil geladen."_s}));
    // Under BBB the same three colours show as items 5, 10 and 7, named with the other stem.
    EXPECT_EQ(wizard->comboColor[0]->currentText(), u"COULEUR 5"_s);
    EXPECT_EQ(wizard->comboColor[1]->currentText(), u"COULEUR 10"_s);
    EXPECT_EQ(wizard->comboColor[2]->currentText(), u"COULEUR 7"_s);
    EXPECT_TRUE(wizard->checks[chkBattery]->isChecked());
    wizard->cmdApply->click();
    // Apply writes the English names again, and the profile's sliders, saved from a fullSettings
    // pane, equal those of fullSettings.
    EXPECT_EQ(m_pane.colours, (std::array<QString, 3>{u"MAGENTA"_s, u"DARK CYAN"_s, u"YELLOW"_s}));
    EXPECT_EQ(m_pane.sliders, fullSettings().sliders);
}

// A save into a folder that does not exist is reported with an exclamation naming the path, and a
// cancelled load dialog shows nothing.
TEST_F(WizardTest, AFailedProfileSaveIsReported)
{
    auto wizard = open();
    m_prompter.queuePath(m_program + u"missing/office.QVP"_s);
    wizard->cmdSaveProfile[0]->click();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.messages().first().kind, qv::PromptKind::Exclamation);
    EXPECT_TRUE(m_prompter.messages().first().text.contains(u"missing/office.QVP was not saved."_s));

    m_prompter.queuePath(QString()); // a cancelled dialog does nothing
    wizard->cmdLoadProfile->click();
    // Still only the earlier message: the cancelled load added none.
    EXPECT_EQ(m_prompter.messages().size(), 1);
}

} // namespace
} // namespace corvanta

namespace corvanta {
namespace {

// The wizard opened by the pane's "Settings Wizard" on a started console, user 1 current.
class WizardFromPane : public test::ConsoleFixture
{
protected:
    // Starts a console over two users, user 1 with the sample LAST.INI, and checks that the
    // wizard's button is enabled and no settings are marked changed yet, so each test can tell
    // what the wizard itself changed.
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        ASSERT_TRUE(network->writeUsers(users(2)).ok());
        writeFile(lastIni(1), test::sampleLastIni());
        ASSERT_NE(start(), nullptr);
        ASSERT_TRUE(window->cmdSelect[13]->isEnabled());
        ASSERT_FALSE(module->state.SettingsChanged);
    }

    // Opens the wizard from the pane and runs `use` on it while it is shown.
    void runWizard(const std::function<void(frmQuickSet&)>& use)
    {
        bool ran = false;
        // The pane lets pending events run before the wizard opens: wait for it to be shown.
        QTimer poll;
        // Clicking the button blocks in the wizard's modal loop; this timer fires inside that loop
        // every 5 ms until the active modal widget is the wizard.
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, window.get(), [&] {
            auto* wizard = qobject_cast<frmQuickSet*>(QApplication::activeModalWidget());
            if (!wizard)
                return;
            // Stopped before use() so that no later tick can run it a second time.
            poll.stop();
            ran = true;
            use(*wizard);
            // Apply or Close has already ended the dialog; otherwise reject() ends the modal loop
            // so that the click below returns.
            if (wizard->isVisible())
                wizard->reject();
        });
        poll.start();
        window->cmdSelect[13]->click();
        // Without this check the test would pass silently if the wizard never appeared.
        EXPECT_TRUE(ran);
    }
};

// Changes applied in the wizard must show in the main window, mark the settings changed and be
// written by the window's Save, while untouched values keep their stored text.
TEST_F(WizardFromPane, ApplyReachesThePaneAndItsSave)
{
    runWizard([](frmQuickSet& wizard) {
        EXPECT_EQ(wizard.comboColor[WindowColour]->currentText(), u"DARK BLUE"_s);
        EXPECT_EQ(wizard.hscrollKeyboard[1]->value(), 500); // REST=900 cannot be shown
        wizard.checks[chkBattery]->click();
        // Item 13 of the English list is DARK RED, which is saved under the BACKCOLOR key.
        wizard.comboColor[MessageColour]->setCurrentIndex(13);
        // Slider 17 is saved as ALLOWANCESECONDS.
        wizard.hscrollKeyboard[17]->setValue(30);
        wizard.cmdApply->click();
    });
    EXPECT_TRUE(window->checks[chkBattery]->isChecked());
    EXPECT_EQ(window->comboColor[MessageColour]->currentText(), u"DARK RED"_s);
    EXPECT_EQ(window->lblKeyboard[17]->text(), u"30"_s);
    EXPECT_TRUE(module->state.SettingsChanged);

    // The window's Save writes the applied values to user 1's LAST.INI.
    window->cmdSave->click();
    const QByteArray saved = readFile(lastIni(1));
    EXPECT_TRUE(saved.contains("BATTERY=YES\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("BACKCOLOR=DARK RED\r\n"));
    EXPECT_TRUE(saved.contains("ALLOWANCESECONDS=30\r\n"));
    EXPECT_TRUE(saved.contains("[KEYBOARD]\r\nWORK=25\r\nREST=900\r\n")); // never moved
}

// A name with a dot keeps it, so a profile could be given the name of a file of the site: the
// dialog refuses it before anything is written and stays open for another name; an earlier
// profile is still written over once the dialog asked.
TEST_F(WizardFromPane, AProfileNeverReplacesAFileOfTheSite)
{
    // An earlier profile holding a key the wizard does not know; replacing the profile must keep
    // that key.
    const QString profile = network->netDir() + u"office.QVP"_s;
    writeFile(profile, {u"[MAIN]"_s, u"WINDOWCOLOR=GRAY"_s, u"NOTE=kept"_s});
    runWizard([&](frmQuickSet& wizard) {
        // Each attempt queues a refused name and then a good one: the refusal comes first, titled
        // Corvanta, then the confirmation of the save under the good name.
        const auto saveProfile = [&](const QString& chosen, const QString& next) {
            prompter.queuePath(chosen);
            prompter.queuePath(next);
            wizard.cmdSaveProfile[0]->click();
            EXPECT_EQ(prompter.messages().value(0).title, u"Corvanta"_s);
            EXPECT_EQ(prompter.messageTexts().value(1), u"Your profile was saved."_s);
        };
        qv::test::expectSiteFilesRefused(*network, prompter,
                                         {.next = network->netDir() + u"next.QVP"_s, .extension = u".QVP"_s},
                                         saveProfile);

        prompter.clear();
        prompter.queuePath(profile);
        prompter.queueAnswer(qv::AnswerYes);
        // The second save button also asks before it replaces an existing profile.
        wizard.cmdSaveProfile[1]->click();
        EXPECT_EQ(prompter.messageTexts(),
                  (QStringList{profile + u" already exists.\rDo you want to replace it?"_s,
                               u"Your profile was saved."_s}));
    });
    const QByteArray saved = readFile(profile);
    EXPECT_TRUE(saved.contains("WINDOWCOLOR=DARK BLUE\r\n")) << saved.toStdString();
    // Replacing rewrites the known keys and keeps NOTE, a key outside the wizard's.
    EXPECT_TRUE(saved.contains("NOTE=kept\r\n"));
}

// A profile saved as "SITE" over site.qvp replaces that file, and the question names it as it is
// spelled on disk; no second file of another letter case is made.
TEST_F(WizardFromPane, ReplacingAProfileNamesTheFileAsItIsOnDisk)
{
    const QString profile = network->netDir() + u"site.qvp"_s;
    writeFile(profile, {u"[MAIN]"_s, u"WINDOWCOLOR=GRAY"_s});
    runWizard([&](frmQuickSet& wizard) {
        // The name has no extension, so .QVP is added, and it must be taken as site.qvp, which
        // differs only in letter case.
        prompter.queuePath(network->netDir() + u"SITE"_s);
        prompter.queueAnswer(qv::AnswerYes);
        wizard.cmdSaveProfile[0]->click();
        EXPECT_EQ(prompter.messageTexts(), (QStringList{profile + u" already exists.\rDo you want to replace it?"_s,
                                                        u"Your profile was saved."_s}));
    });
    EXPECT_TRUE(readFile(profile).contains("WINDOWCOLOR=DARK BLUE\r\n"));
    EXPECT_EQ(QDir(network->netDir()).entryList({u"*.qvp"_s}, QDir::Files), QStringList{u"site.qvp"_s});
}

// A file that holds none of a profile's keys is no profile: loading it is refused, naming it, and
// no control of the wizard changes. A user's LAST.INI copied as a profile loads fully.
TEST_F(WizardFromPane, AFileThatIsNoProfileLoadsNothing)
{
    // An empty file, a copy of the site's user database and the file from qvnetIni() must each be
    // refused; a copy of a full LAST.INI must load.
    const QString empty = test::writeFile(network->netDir() + u"EMPTY.QVP"_s, QByteArray());
    const QString database = network->netDir() + u"MASTER COPY.QVP"_s;
    ASSERT_TRUE(QFile::copy(network->masterPath(), database));
    const QString copied = test::writeFile(network->netDir() + u"ANN.QVP"_s, test::fullLastIni());
    runWizard([&](frmQuickSet& wizard) {
        // A snapshot of every profile control, so each refused load can be shown to change none of
        // them.
        const auto shown = [&wizard] {
            QStringList states;
            for (QComboBox* list : wizard.comboColor)
                states << list->currentText();
            for (CheckBox box : profileCheckBoxes())
                states << QString::number(wizard.checks[box]->isChecked());
            for (int i = 0; i < MandatoryLevels; ++i)
                states << QString::number(wizard.optMandatoryYes[i]->isChecked()) +
                              QString::number(wizard.optMandatoryNo[i]->isChecked());
            for (QSlider* slider : wizard.hscrollKeyboard)
                states << QString::number(slider->value());
            return states;
        };
        const QStringList before = shown();
        // Each refused file gets exactly one exclamation naming it and leaves the snapshot as it
        // was.
        for (const QString& file : {empty, database, qvnetIni()}) {
            SCOPED_TRACE(file.toStdString());
            prompter.clear();
            prompter.queuePath(file);
            wizard.cmdLoadProfile->click();
            ASSERT_EQ(prompter.messages().size(), 1);
            EXPECT_EQ(prompter.messages().first().kind, qv::PromptKind::Exclamation);
            EXPECT_EQ(prompter.messages().first().text,
                      file + u" is not a settings profile; nothing was loaded."_s);
            EXPECT_EQ(shown(), before);
        }

        prompter.clear();
        prompter.queuePath(copied);
        wizard.cmdLoadProfile->click();
        ASSERT_EQ(prompter.messages().size(), 1);
        // A full load reports as information, unlike the exclamation of a load with refused keys.
        EXPECT_EQ(prompter.messages().first().kind, qv::PromptKind::Information);
        EXPECT_TRUE(
            prompter.messages().first().text.startsWith(u"Your profile has been loaded into the wizard."_s));
        EXPECT_EQ(wizard.comboColor[MessageColour]->currentText(), u"CYAN"_s);
        EXPECT_TRUE(wizard.checks[chkBattery]->isChecked());
        EXPECT_TRUE(wizard.optMandatoryNo[3]->isChecked());
        // The test expects the copied LAST.INI's slider values to equal the texts of fullSettings.
        for (int i = 0; i < SliderCount; ++i)
            EXPECT_EQ(QString::number(wizard.hscrollKeyboard[i]->value()), fullSettings().sliders[i]) << i;
    });
}

// Neither a closed wizard, even after a load, nor an Apply that changes nothing may alter the pane
// or set SettingsChanged.
TEST_F(WizardFromPane, CancelOrAnUnchangedApplyLeavesThePaneAsItWas)
{
    const UserSettings before = window->shownSettings();
    const QString profile = network->netDir() + u"OTHER.QVP"_s;
    writeFile(profile, {u"[MAIN]"_s, u"BATTERY=YES"_s, u"TIMECOLOR=BLUE"_s});
    runWizard([&](frmQuickSet& wizard) {
        wizard.checks[chkPersist]->click();
        prompter.queuePath(profile);
        wizard.cmdLoadProfile->click();
        wizard.cmdClose->click();
    });
    EXPECT_EQ(window->shownSettings(), before);
    // The loaded profile's BATTERY and TIMECOLOR did not reach the window, which still shows the
    // box clear and RED.
    EXPECT_FALSE(window->checks[chkBattery]->isChecked());
    EXPECT_EQ(window->comboColor[TimerColour]->currentText(), u"RED"_s);
    EXPECT_FALSE(module->state.SettingsChanged);

    // Apply at once writes back only the values the pane already had, so SettingsChanged stays
    // false.
    runWizard([](frmQuickSet& wizard) { wizard.cmdApply->click(); });
    EXPECT_EQ(window->shownSettings(), before);
    EXPECT_FALSE(module->state.SettingsChanged);
}

} // namespace
} // namespace corvanta

namespace corvanta {
namespace {

// The wizard translates itself from its own file into a table of its own, so the main window's
// texts, taken from the console's file, are the same during and after the wizard.
TEST_F(WizardFromPane, TheMainWindowKeepsItsOwnTextsAfterTheWizard)
{
    // The console's texts come from its FRA file and the wizard's from Wizard.FRA, both chosen
    // through LANGUAGE.SET in the network folder.
    writeConsoleLanguage(u"FRA"_s);
    test::writeFile(context.programDir + u"Wizard.FRA"_s, wizardLanguageFile("farbe "));
    writeFile(network->netDir() + u"LANGUAGE.SET"_s, {u"FRA"_s});
    // The window is rebuilt so that start() reads the language files just written.
    window.reset();
    ASSERT_NE(start(), nullptr);
    // No message, so both language files were found.
    ASSERT_TRUE(prompter.prompts().isEmpty()) << prompter.messageTexts().join(u" | "_s).toStdString();
    // A snapshot of texts taken from the console's own file: the title, a keyboard caption, the
    // user label, every tab and every colour name.
    const auto texts = [this] {
        QStringList shown{window->windowTitle(), window->pnlKeyboard[20]->text(), window->lblUser->text()};
        for (int tab = 0; tab < window->SSIndexTab1->count(); ++tab)
            shown << window->SSIndexTab1->tabText(tab);
        for (int i = 0; i < window->comboColor[MessageColour]->count(); ++i)
            shown << window->comboColor[MessageColour]->itemText(i);
        return shown;
    };
    const QStringList before = texts();
    // The title and caption already come from the console file, so the snapshot is translated
    // before the wizard opens.
    ASSERT_EQ(before.first(), u"Korvanta - First1 User01"_s);
    ASSERT_EQ(before[1], u"t156"_s);

    runWizard([](frmQuickSet& wizard) {
        EXPECT_EQ(wizard.Label6[5]->text(), u"Seite 1 von 7"_s);
        EXPECT_EQ(wizard.comboColor[MessageColour]->itemText(13), u"FARBE 13"_s);
        // The wizard's item 13 is DARK RED, which is written below as BACKCOLOR=DARK RED.
        wizard.comboColor[MessageColour]->setCurrentIndex(13);
        wizard.cmdApply->click();
    });
    // None of the window's texts took the wizard's table.
    EXPECT_EQ(texts(), before);
    // The window shows its own file's name for the applied colour, not the wizard's.
    EXPECT_EQ(window->comboColor[MessageColour]->currentText(), u"T128"_s);

    prompter.clear();
    // Save reports with the console file's text and stores the English colour name.
    window->cmdSave_Click();
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"t91"_s});
    EXPECT_TRUE(readFile(lastIni(1)).contains("BACKCOLOR=DARK RED\r\n"));
}

} // namespace
} // namespace corvanta
