// qv-demo-network DIR [PROGRAM_DIR]: writes a demo network into DIR (see NetworkBuilder):
// the INI folder, NETDIR with MASTER.MDB, user folders and group files, and INIPATH.TXT in
// PROGRAM_DIR (DIR/program when not given); then builds the history database TALYDATA.MDB from
// the users' logs with the history builder's job.
#include "BuilderJob.h"
#include "tests/support/NetworkBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 2 || args.size() > 3) {
        err << "usage: qv-demo-network DIR [PROGRAM_DIR]\n";
        return 2;
    }
    const QString root = args.at(1);
    if (!QDir().mkpath(root)) {
        err << "Cannot create the folder " << root << "\n";
        return 1;
    }
    qv::NetworkBuilder network(root);
    const qv::Status written = network.writeDemoNetwork(args.size() == 3 ? args.at(2) : QString());
    if (!written) {
        err << written.error() << "\n";
        return 1;
    }
    // The builder's job as its window runs it: a fresh database over every user.
    struct : tessaron::LoadProgress
    {
        void status(const QString&) override {}
        void databaseProgress(int) override {}
        void executeProgress(int) override {}
    } quiet;
    tessaron::JobRequest request;
    request.netDir = network.netDir();
    request.programDir = args.size() == 3 ? QDir(args.at(2)).absolutePath() + u'/' : network.programDir();
    request.updateMaster = false;
    const tessaron::JobResult built = tessaron::RunBuilderJob(request, quiet);
    if (built.outcome == tessaron::JobResult::Outcome::Failed) {
        err << "The history database could not be built: " << built.error << "\n";
        return 1;
    }
    QTextStream(stdout) << "Demo network written: NETDIR " << network.netDir() << ", INI folder "
                        << network.iniDir() << "\n";
    return 0;
}
