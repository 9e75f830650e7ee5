/*
 * Exercises the single shared wait window through the free functions ShowWaitMessage,
 * ShowBusyMessage, SetWaitProgress, SetWaitMaximum and the two hides. Each test reaches the window
 * through WaitMessageWindow and checks its title label, its text label and its gauge. The fixture
 * hides whatever a test left open, so a failed assertion leaks no window or cursor level into the
 * next test. The checks cover how the title is chosen, how progress is clamped and reset, the
 * hourglass cursor that comes and goes with the window, and the trailing '*' mark that hides the
 * bar.
 */
#include "common/ui/frmMessage.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Counts the top-level widgets that are frmMessage, so a test can tell a reused window from a
// second one; qobject_cast yields null for every other widget type.
int waitWindowCount()
{
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        count += qobject_cast<qv::frmMessage*>(w) ? 1 : 0;
    return count;
}

bool hourglass()
{
    // The null test comes first because overrideCursor returns null when no override cursor is
    // set.
    return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

class WaitWindow : public ::testing::Test
{
protected:
    // TearDown still runs when a failed ASSERT ends the test body early, so every test starts with
    // nothing shown.
    void TearDown() override { qv::HideWaitMessage(); }
};

} // namespace

TEST_F(WaitWindow, ShowsProductTitleTextAndHourglassOnTop)
{
    qv::ShowWaitMessage(u"Exporting users..."_s, qv::Language());
    qv::frmMessage* window = qv::WaitMessageWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // With the two-argument call and a default Language, the title line shows the product name
    // Corvanta.
    EXPECT_EQ(window->Label1->text(), u"Corvanta"_s);
    EXPECT_EQ(window->lblLoading->text(), u"Exporting users..."_s);
    EXPECT_EQ(window->guageExecute->minimum(), 0);
    EXPECT_EQ(window->guageExecute->maximum(), 100);
    EXPECT_EQ(window->guageExecute->value(), 0);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(hourglass());
    const QPoint centre = window->screen()->availableGeometry().center();
    // The window's frame centre may sit up to 2 pixels (Manhattan distance) from the centre of the
    // available screen area, which allows for rounding with odd sizes.
    EXPECT_LE((window->frameGeometry().center() - centre).manhattanLength(), 2);

    qv::HideWaitMessage();
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    EXPECT_EQ(waitWindowCount(), 0);
    // Hiding must also pop the hourglass: null means no override cursor level is left.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(WaitWindow, TitleLineFollowsLanguageAndProduct)
{
    qv::Language german;
    german.code = u"DEU"_s;
    german.title = u"Korvanta"_s;
    // A language with a title wins over any product passed; a default Language, which has no code,
    // falls back to the product given as the third argument.
    const struct
    {
        qv::Language language;
        QString product;
        QString title;
    } cases[] = {
        {german, u"Corvanta"_s, u"Korvanta"_s},
        {qv::Language(), u"Pellaxis"_s, u"Pellaxis"_s},
        {german, u"Pellaxis"_s, u"Korvanta"_s},
    };
    for (const auto& c : cases) {
        qv::ShowWaitMessage(u"Working"_s, c.language, c.product);
        ASSERT_NE(qv::WaitMessageWindow(), nullptr);
        EXPECT_EQ(qv::WaitMessageWindow()->Label1->text(), c.title);
        qv::HideWaitMessage();
    }
}

TEST_F(WaitWindow, SecondShowReplacesTheTextOfTheOneWindow)
{
    qv::ShowWaitMessage(u"Reading dates..."_s, qv::Language());
    qv::frmMessage* first = qv::WaitMessageWindow();
    qv::SetWaitProgress(40);
    qv::ShowWaitMessage(u"Archiving..."_s, qv::Language());
    // The second show reuses the window and changes only its text; the progress of 40 set before
    // it stays.
    EXPECT_EQ(qv::WaitMessageWindow(), first);
    EXPECT_EQ(waitWindowCount(), 1);
    EXPECT_EQ(first->lblLoading->text(), u"Archiving..."_s);
    EXPECT_EQ(first->guageExecute->value(), 40);

    // One hide is enough to restore the pointer after any number of shows.
    qv::HideWaitMessage();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(WaitWindow, EveryShowingStartsAtZero)
{
    qv::ShowWaitMessage(u"Saving settings..."_s, qv::Language());
    const struct
    {
        int set, shown;
    } cases[] = {{55, 55}, {100, 100}, {150, 100}, {-3, 0}};
    for (const auto& c : cases) {
        qv::SetWaitProgress(c.set);
        EXPECT_EQ(qv::WaitMessageWindow()->guageExecute->value(), c.shown) << c.set;
    }
    qv::SetWaitProgress(70);
    qv::HideWaitMessage();
    qv::ShowWaitMessage(u"Saving settings..."_s, qv::Language());
    // A new showing resets the gauge to 0 even though 70 was set before the hide.
    EXPECT_EQ(qv::WaitMessageWindow()->guageExecute->value(), 0);
}

TEST_F(WaitWindow, HidingOrSettingProgressWhenNotShownDoesNothing)
{
    // A pointer someone else set stays when the wait window is not there to hide.
    QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
    qv::HideWaitMessage();
    qv::SetWaitProgress(30);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);

    qv::ShowWaitMessage(u"Working"_s, qv::Language());
    EXPECT_TRUE(hourglass());
    qv::HideWaitMessage();
    // The second hide finds no window and must leave the caller's pointing-hand cursor in place:
    // the window pushed exactly one cursor level.
    qv::HideWaitMessage();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    // Pops the cursor this test pushed, so no override cursor outlives the test.
    QGuiApplication::restoreOverrideCursor();
}

TEST_F(WaitWindow, TheUserCannotCloseIt)
{
    qv::ShowWaitMessage(u"Working"_s, qv::Language());
    // close() returns false when the close event is refused, and the window stays shown.
    EXPECT_FALSE(qv::WaitMessageWindow()->close());
    EXPECT_TRUE(qv::WaitMessageWindow()->isVisible());
}

TEST_F(WaitWindow, BusyTextsFollowTheNoProgressMark)
{
    const struct
    {
        QString text, shown;
        bool bar;
    } cases[] = {
        {u"Loading Morlaine Analyzer, please wait...*"_s, u"Loading Morlaine Analyzer, please wait..."_s,
         false},
        {u"*"_s, QString(), false},
        {QString(), QString(), true},
        {u"Done**"_s, u"Done*"_s, false},
        {u"Building report..."_s, u"Building report..."_s, true},
    };
    for (const auto& c : cases) {
        QString text = c.text;
        qv::ShowBusyMessage(text, u"Pellaxis"_s);
        EXPECT_EQ(text, c.shown) << c.text.toStdString();
        qv::frmMessage* window = qv::WaitMessageWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->lblLoading->text(), c.shown);
        EXPECT_EQ(window->Label1->text(), u"Pellaxis"_s);
        EXPECT_EQ(window->guageExecute->isVisible(), c.bar) << c.text.toStdString();
        if (c.bar) {
            EXPECT_EQ(window->guageExecute->value(), 0);
        }
    }
}

TEST_F(WaitWindow, EveryBusyTextWithABarRestartsItAndTheLineMovesIntoTheBarsPlace)
{
    QString text = u"Exporting report..."_s;
    qv::ShowBusyMessage(text, u"Pellaxis"_s);
    qv::frmMessage* window = qv::WaitMessageWindow();
    qv::SetWaitMaximum(7);
    qv::SetWaitProgress(5);
    EXPECT_EQ(window->guageExecute->value(), 5);
    qv::SetWaitProgress(9);
    // After SetWaitMaximum(7), a progress of 9 is clamped to 7.
    EXPECT_EQ(window->guageExecute->value(), 7);
    // Records the vertical centre of the text line, in window coordinates, while the bar is shown.
    const int lineWithBar = window->lblLoading->mapTo(window, window->lblLoading->rect().center()).y();
    const QSize size = window->size();

    text = u"Exporting report..."_s;
    qv::ShowBusyMessage(text, u"Pellaxis"_s);
    // Showing the same busy text again restores the maximum to 100 and the value to 0.
    EXPECT_EQ(window->guageExecute->maximum(), 100);
    EXPECT_EQ(window->guageExecute->value(), 0);

    text = u"Loading*"_s;
    qv::ShowBusyMessage(text, u"Pellaxis"_s);
    // Lets the layout apply the hidden bar before the positions are read.
    QApplication::processEvents();
    EXPECT_EQ(qv::WaitMessageWindow(), window);
    EXPECT_GT(window->lblLoading->mapTo(window, window->lblLoading->rect().center()).y(), lineWithBar);
    // The text line moves down into the bar's place, and the window keeps its size.
    EXPECT_EQ(window->size(), size);
}

TEST_F(WaitWindow, AKeptBusyWindowStaysWithItsHourglass)
{
    QString text = u"Connecting to database, please wait...*"_s;
    qv::ShowBusyMessage(text, u"Pellaxis"_s);
    qv::frmMessage* window = qv::WaitMessageWindow();
    // true keeps the window and its hourglass; false hides both.
    qv::HideBusyMessage(true);
    EXPECT_EQ(qv::WaitMessageWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(hourglass());

    qv::HideBusyMessage(false);
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Hiding again only finds nothing to do; one hourglass level was ever set.
    qv::HideBusyMessage(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Shown again after a hide: centred, with its title line.
    text = u"Building report..."_s;
    qv::ShowBusyMessage(text, u"Pellaxis"_s);
    window = qv::WaitMessageWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Label1->text(), u"Pellaxis"_s);
    const QPoint centre = window->screen()->availableGeometry().center();
    // A window shown again after a hide is centred once more.
    EXPECT_LE((window->frameGeometry().center() - centre).manhattanLength(), 2);
}
