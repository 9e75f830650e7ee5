// Opens the console on a temporary network of many user slots and measures the start-up, the
// first paint of the roster, a scroll to its last row, End and Ctrl+End from its first row and a
// new sort.
#include "Corvanta1.h"
#include "RosterQueries.h"
#include "common/IniFile.h"
#include "common/TextFile.h"
#include "frmCenter.h"
#include "tests/support/NetworkBuilder.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestPrompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void saveTabs(corvanta::frmCenter& window, const QString& folder)
{
    QDir().mkpath(folder);
    window.resize(1120, 700); // the window's own size on a laptop screen
    for (int tab = 0; tab < window.SSIndexTab1->count(); ++tab) {
        window.SSIndexTab1->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        const QString path = u"%1/tab%2.png"_s.arg(folder).arg(tab);
        window.grab().save(path);
        std::printf("saved %s\n", qPrintable(path));
    }
}

} // namespace

int main(int argc, char** argv)
{
    qv::bench::CommandLine line(
        u"corvanta_bench"_s, u"Measures the console on 10,000 user slots: start-up, first paint, paging, sort, moves."_s,
        {qv::bench::ScreenshotsOption, {u"--small"_s, QString(), u"the demo users instead of 10,000 slots"_s}});
    if (const std::optional<int> end = line.read(argc, argv))
        return *end;
    QApplication app(argc, argv);
    const QString screenshots = line.text(u"--screenshots"_s);
    const bool small = line.isSet(u"--small"_s);
    const int count = small ? 40 : 10000;

    QTemporaryDir root;
    qv::NetworkBuilder network(root.path());
    QElapsedTimer timer;
    timer.start();
    if (!network.writeIniFiles() || !network.writeUsers(small ? qv::NetworkBuilder::demoUsers()
                                                              : qv::NetworkBuilder::numberedSlots(count))) {
        std::fprintf(stderr, "cannot write the network\n");
        return 1;
    }
    // A few users with settings, so the settings tab shows a real user.
    const QStringList lastIni{u"[MAIN]"_s,
                              u"LEVELS=5"_s,
                              u"WINDOWCOLOR=DARK BLUE"_s,
                              u"TIMECOLOR=RED"_s,
                              u"ICONSTARTUP=YES"_s,
                              u"STARTUPSCREEN=YES"_s,
                              u"MANDATORY1=YES"_s,
                              u"MANDATORY2=YES"_s,
                              u"STRETCHMINUTES=45"_s,
                              u"STRETCHIDLERESET=5"_s,
                              u"ALLOWANCESECONDS=20"_s,
                              u"KALIMBO=/srv/quorvane/packs/OFFICE.KMB"_s,
                              u"PWVER=5.00"_s,
                              u"[MESSAGES]"_s,
                              u"BACKCOLOR=YELLOW"_s,
                              u"[KEYBOARD]"_s,
                              u"WORK=30"_s,
                              u"REST=5"_s,
                              u"RESTTIME=3"_s,
                              u"WARN1=20"_s,
                              u"WARN2=40"_s,
                              u"WARN3=60"_s,
                              u"WARN4=80"_s,
                              u"WARN5=100"_s,
                              u"[MOUSE]"_s,
                              u"WORK=20"_s,
                              u"REST=2"_s,
                              u"RESTTIME=3"_s,
                              u"WARN1=25"_s,
                              u"WARN2=45"_s,
                              u"WARN3=65"_s,
                              u"WARN4=85"_s,
                              u"WARN5=110"_s};
    if (!screenshots.isEmpty() &&
        QDir().mkpath(network.programDir() + u"AdminGuide"_s)) // as installed with the guide
        qv::writeTextLines(network.programDir() + u"AdminGuide/INDEX.HTM"_s, {u"<html></html>"_s});
    for (int n = 1; n <= 3; ++n)
        qv::writeTextLines(network.userFolder(n) + u"LAST.INI"_s, lastIni);
    qv::IniFile(network.iniDir() + u"QVNET.INI"_s).write(u"MAIN"_s, u"LASTUSER"_s, u"QV000001.DIR"_s);
    std::printf("network of %d slots written in %lld ms\n", count, timer.elapsed());

    qv::TestPrompter prompter;
    qv::AppContext context;
    context.programDir = network.programDir();
    context.prompter = &prompter;
    context.fallbackIniDir = root.path() + u"/fallback/"_s;
    context.runtimeFolder = QString(root.path() + u"/run"_s);
    corvanta::Corvanta1 module(context);

    timer.restart();
    std::unique_ptr<corvanta::frmCenter> window = corvanta::Main(module);
    if (!window) {
        std::fprintf(stderr, "start-up failed: %s\n", qPrintable(prompter.messageTexts().join(u" | "_s)));
        return 1;
    }
    const qint64 started = timer.elapsed();
    window->SSIndexTab1->setCurrentIndex(corvanta::frmCenter::UsersTab);
    window->grab();
    const qint64 painted = timer.elapsed();
    // The last user sorts last here, so the start-up has fetched every row to find it and the
    // grid shows the end of the list. Page from the top down to the last row.
    window->spreadUsers->scrollToTop();
    QCoreApplication::processEvents();
    timer.restart();
    QScrollBar* bar = window->spreadUsers->verticalScrollBar();
    int pages = 0;
    do {
        bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
        window->spreadUsers->viewport()->grab();
        QCoreApplication::processEvents();
        ++pages;
    } while (bar->value() < bar->maximum());
    const qint64 scrolled = timer.elapsed();
    std::printf("start-up %lld ms, first paint of the roster %lld ms after the start\n", started, painted);
    const QTableView* grid = window->spreadUsers;
    const int rowsShown = grid->rowAt(grid->viewport()->height() - 1) - grid->rowAt(0) + 1;
    std::printf("paging through all %d rows (%d rows in view): %d pages in %lld ms (%.2f ms a page)\n",
                window->Data1->rowCount(), rowsShown, pages, scrolled, double(scrolled) / pages);

    // One key from the first slot to the last, and a new sort (which fetches every row again).
    for (const auto& [name, modifiers] :
         {std::pair{"End", Qt::NoModifier}, std::pair{"Ctrl+End", Qt::ControlModifier}}) {
        window->setCurrentUserRow(0);
        QCoreApplication::processEvents();
        timer.restart();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, modifiers);
        QCoreApplication::sendEvent(window->spreadUsers, &press);
        window->spreadUsers->viewport()->grab();
        std::printf("%s from the first slot: row %d of %d shown in %lld ms\n", name,
                    window->spreadUsers->currentIndex().row() + 1, window->Data1->rowCount(),
                    timer.elapsed());
    }
    timer.restart();
    window->cmdRefresh_Click();
    std::printf("a new sort of all %d rows: %lld ms\n", window->Data1->rowCount(), timer.elapsed());

    // Moving from user to user: each move records the user and loads their settings.
    const int moves = std::min(200, window->Data1->rowCount() - 1);
    timer.restart();
    for (int row = 1; row <= moves; ++row)
        window->setCurrentUserRow(row);
    std::printf("%d moves to the next user: %.2f ms a move\n", moves, double(timer.elapsed()) / moves);

    if (!screenshots.isEmpty()) {
        window->spreadUsers->scrollToTop();
        window->setCurrentUserRow(0);
        saveTabs(*window, screenshots);
        // The greyed settings pane and what it says: user 4 has no LAST.INI, user 6 one that a
        // Group Save made before the workstation program ran (no LEVELS).
        qv::writeTextLines(network.userFolder(6) + u"LAST.INI"_s, {u"[MAIN]"_s, u"WINDOWCOLOR=RED"_s});
        window->SSIndexTab1->setCurrentIndex(corvanta::frmCenter::SettingsTab);
        for (const auto& [subDir, name] : {std::pair{u"QV000004.DIR"_s, u"settings-without-last-ini"_s},
                                           std::pair{u"QV000006.DIR"_s, u"settings-without-levels"_s}}) {
            if (const int row = window->Data1->findSubDir(subDir); row >= 0) {
                window->setCurrentUserRow(row);
                qv::bench::saveScreenshot(window.get(), screenshots, name);
            }
        }
    }
    return 0;
}
