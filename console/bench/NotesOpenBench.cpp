// Opens the notes window on a user's PRNOTES.TXT of each shape a workstation can make in a second
// and prints how long each opening takes, from the command to the window painted: the file read
// through the user's folder, what is shown laid out, the window shown and its events run. Each
// shape is opened three times; the fastest is reported, with the slowest beside it.
#include "frmAlert.h"
#include "common/files/ReadBounds.h"
#include "common/files/UserFolders.h"
#include "tests/support/CommandLine.h"
#include "tests/support/TestPrompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct Shape
{
    const char* name;
    std::function<bool(QFile&)> make;
};

bool writeAll(QFile& file, const QByteArray& bytes)
{
    // QFile::write returns the count written, or -1 on error, so a short write counts as a failure
    // just as an error does.
    return file.write(bytes) == bytes.size();
}

const Shape Shapes[] = {
    {"an ordinary log of 2,000 lines",
     [](QFile& f) {
         QByteArray lines;
         for (int i = 0; i < 2000; ++i)
             lines += "User Entry: 03-14-02 09:05 -- CVT user deletion: Ann Smith (QV000017.DIR)\r\n";
         return writeAll(f, lines);
     }},
    {"a sparse log of 12 GB", [](QFile& f) { return f.resize(qint64(12) << 30); }},
    {"one line of 64 MB",
     [](QFile& f) {
         // Sixty-four blocks of qv::MegaByte bytes, with no line end anywhere, make the single 64
         // MB line.
         const QByteArray block(qv::MegaByte, 'x');
         for (int i = 0; i < 64; ++i) {
             if (!writeAll(f, block))
                 return false;
         }
         return true;
     }},
    {"1.4 million lines",
     [](QFile& f) {
         QByteArray lines;
         // rightJustified pads each number to seven digits, and 1,400,000 itself has seven, so
         // every line is 33 bytes, about 46 MB in all.
         for (int i = 1; i <= 1400000; ++i)
             lines += "note " + QByteArray::number(i).rightJustified(7, '0') + " of the workstation\r\n";
         return writeAll(f, lines);
     }},
    {"a newest part without a line end",
     [](QFile& f) {
         // The 12 GB of zeros come from resize alone; the seek to the end puts the 'y' block after
         // them, so the file ends in a part with no line end.
         return f.resize(qint64(12) << 30) && f.seek(f.size()) && writeAll(f, QByteArray(qv::MegaByte, 'y'));
     }},
};

} // namespace

int main(int argc, char** argv)
{
    qv::bench::CommandLine line(u"corvanta-bench-notes"_s,
                                u"Measures the opening of the notes window on a notes log of each shape."_s, {});
    // A set result is the exit code, returned before any application or window exists.
    if (const std::optional<int> end = line.read(argc, argv))
        return *end;
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString netDir = dir.path() + u"/net/"_s;
    const QString folder = netDir + u"QV000001.DIR/"_s;
    QDir().mkpath(folder);
    qv::TestPrompter prompter;
    double slowest = 0;
    for (const Shape& shape : Shapes) {
        {
            QFile file(folder + u"PRNOTES.TXT"_s);
            if (!file.open(QIODevice::WriteOnly) || !shape.make(file)) {
                std::fprintf(stderr, "cannot write the shape \"%s\"\n", shape.name);
                return 1;
            }
        }
        QList<double> runs;
        for (int run = 0; run < 3; ++run) {
            prompter.clear();
            QElapsedTimer timer;
            // The timer starts before the setup, so finding the user's folder is part of the
            // measured opening.
            timer.start();
            corvanta::NotesSetup setup;
            setup.path = folder + u"PRNOTES.TXT"_s;
            setup.kind = corvanta::NotesKind::UserLog;
            setup.file = std::make_shared<qv::WritePlace>(
                qv::userFilePlace(qv::userFolderToRead(netDir, u"QV000001.DIR"_s), u"PRNOTES.TXT"_s));
            setup.prompter = &prompter;
            // The window is never closed here, so WA_DeleteOnClose never fires; it is deleted
            // below.
            auto* window = new corvanta::frmAlert(setup);
            window->show();
            // processEvents runs the pending show and layout events, and repaint paints at once,
            // so both fall inside the timing.
            QCoreApplication::processEvents();
            window->repaint();
            runs << double(timer.nsecsElapsed()) / 1e9;
            delete window;
        }
        std::sort(runs.begin(), runs.end());
        // After the sort, first is the fastest run; slowest keeps the largest fastest run over all
        // shapes, the figure printed at the end.
        slowest = std::max(slowest, runs.first());
        std::printf("%-36s %6.3f s  (slowest of 3: %.3f s)\n", shape.name, runs.first(), runs.last());
        QFile::remove(folder + u"PRNOTES.TXT"_s);
    }
    std::printf("notes window opened in at most %.3f s for every shape\n", slowest);
    return 0;
}
