// qv-demo-network DIR [PROGRAM_DIR]: writes a demo network into DIR (see NetworkBuilder):
// the INI folder, NETDIR with MASTER.MDB, user folders and group files, and INIPATH.TXT in
// PROGRAM_DIR (DIR/program when not given).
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
    QTextStream(stdout) << "Demo network written: NETDIR " << network.netDir() << ", INI folder "
                        << network.iniDir() << "\n";
    return 0;
}
