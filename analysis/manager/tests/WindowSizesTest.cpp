// Every window of the analysis program opens within a 1280 x 800 screen and keeps a minimum size
// at which all of its controls stay on it.
#include "ManagerFixture.h"
#include "common/report/tests/Screenshots.h"
#include "common/ui/frmMessage.h"
#include "groups/frmGroups.h"
#include "shell/frmDiskOp.h"
#include "shell/frmOptions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using namespace pellaxis;
using namespace pellaxis::testing;

namespace {

// The screen the windows must fit; a minimum size leaves room for a title bar and a panel.
const QSize Screen(1280, 800);
const QSize Room(1280, 800 - 60);
// The editor's design size (9615 x 6660 twips) in pixels.
const QSize EditorDesign(641, 444);

// The visible controls of the window that lie outside it or have no room left.
QStringList controlsOffWindow(QWidget& window)
{
    QStringList off;
    const QRect inside = window.rect();
    for (QWidget* control : window.findChildren<QWidget*>()) {
        const bool kind = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                          qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractItemView*>(control);
        if (!kind || qobject_cast<QHeaderView*>(control) || !control->isVisibleTo(&window))
            continue;
        const QRect at(control->mapTo(&window, QPoint(0, 0)), control->size());
        if (!inside.contains(at) || at.width() < 8 || at.height() < 8)
            off << (control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                                    : control->objectName()) +
                       u" at "_s + QString::number(at.x()) + u',' + QString::number(at.y()) + u' ' +
                       QString::number(at.width()) + u'x' + QString::number(at.height());
    }
    return off;
}

// Shows the page of a tab widget, and in every tab widget around it the page that holds it.
void showPage(QTabWidget& tabs, int page)
{
    tabs.setCurrentIndex(page);
    for (QWidget* outer = tabs.parentWidget(); outer; outer = outer->parentWidget()) {
        auto* around = qobject_cast<QTabWidget*>(outer);
        if (!around)
            continue;
        for (int i = 0; i < around->count(); ++i) {
            if (around->widget(i)->isAncestorOf(&tabs))
                around->setCurrentIndex(i);
        }
    }
}

class WindowSizes : public ManagerTest
{
};

TEST_F(WindowSizes, EveryWindowFitsTheScreenAndKeepsItsControlsAtItsMinimumSize)
{
    ASSERT_TRUE(start());
    GroupEditorContext groupContext;
    groupContext.netDir = network->netDir();
    groupContext.masterPath = network->masterPath();
    groupContext.prompter = &prompter;
    frmGroups groups(std::move(groupContext));
    pellaxis::frmDiskOp search(state.language, [](const QString&) { return true; });
    QString busy = u"Building report..."_s;
    ShowBusyMessage(state, busy);

    struct Case
    {
        const char* what;
        QWidget* window;
        QSize leastMinimum; // the minimum size is at least this
    };
    const Case cases[] = {
        {"manager", manager(), QSize(1, 1)},
        {"editor", editor.get(), EditorDesign},
        {"report options", &editor->options(), QSize(1, 1)},
        {"group editor", &groups, QSize(1, 1)},
        {"user search", &search, QSize(1, 1)},
        {"busy window", qv::WaitMessageWindow(), QSize(1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.window, nullptr);
        QWidget& w = *c.window;
        w.show();
        QCoreApplication::processEvents();
        if (qEnvironmentVariableIsSet("QV_SCREENSHOT_DIR"))
            qv::test::saveScreenshot(w.screen()->grabWindow(0).toImage(),
                                     u"screen-"_s + QString::fromLatin1(c.what));
        EXPECT_LE(w.width(), Screen.width());
        EXPECT_LE(w.height(), Screen.height());
        const QSize minimum = w.minimumSize();
        EXPECT_GE(minimum.width(), c.leastMinimum.width());
        EXPECT_GE(minimum.height(), c.leastMinimum.height());
        EXPECT_LE(minimum.width(), Room.width());
        EXPECT_LE(minimum.height(), Room.height());

        w.resize(1, 1); // the window keeps its minimum
        if (w.layout())
            w.layout()->activate();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.size(), minimum);
        EXPECT_EQ(controlsOffWindow(w), QStringList());
        // Every page of the editor's tabs, not only the current one.
        for (QTabWidget* tabs : w.findChildren<QTabWidget*>()) {
            for (int page = 0; page < tabs->count(); ++page) {
                showPage(*tabs, page);
                QCoreApplication::processEvents();
                EXPECT_EQ(controlsOffWindow(w), QStringList()) << tabs->tabText(page).toStdString();
            }
        }
        qv::test::saveScreenshot(w.grab().toImage(), u"minimum-"_s + QString::fromLatin1(c.what));
    }
}

} // namespace
