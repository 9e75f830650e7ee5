/*
 * Works out and checks the files that report exports write. batchExportPath turns an analysis name
 * into a file in the network folder, and exportMayReplace refuses to overwrite anything but a text
 * file. askExportPath lets the user pick the file in a dialog. batchPdfPath and exportSeparator
 * derive, from a path, the PDF name of later batch items and the field separator. Paths pass
 * through qv::resolvePath, so an existing file is used with the letter case it has on disk.
 */
#include "ExportName.h"

#include "ShellState.h"
#include "common/files/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace pellaxis {

qv::Expected<QString> batchExportPath(const QString& netFolder, const QString& statusReportName)
{
    QString name = statusReportName.trimmed();
    // Trimming drops the leading blank of StatusReportName; after that, one leading ':' is removed
    // as well.
    if (name.startsWith(u':'))
        name.remove(0, 1);
    // An empty name, '.', '..', any separator or a NUL is refused before the path is built. The
    // isInside check also requires the file's folder to lie inside netFolder.
    const bool plain = !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/') &&
                       !name.contains(u'\\') && !name.contains(QChar(0));
    const QString path = netFolder + name;
    if (!plain || !qv::isInside(QFileInfo(path).absolutePath(), netFolder))
        return qv::Expected<QString>::failure(u"The analysis \""_s + statusReportName.trimmed() +
                                              u"\" cannot be exported: its name is not a plain file name "
                                              u"that can be written in the network folder "_s +
                                              netFolder + u"."_s);
    // An earlier export of another letter case is the file written: named as it is on disk.
    const QString upper = name.toUpper();
    // 'Weekly.tab' keeps its name; 'Weekly' becomes 'Weekly.CSV' and 'Weekly.GRP' becomes
    // 'Weekly.GRP.CSV'.
    if (upper.endsWith(u".CSV"_s) || upper.endsWith(u".TAB"_s))
        return qv::resolvePath(path);
    return qv::resolvePath(path + u".CSV"_s);
}

qv::Status exportMayReplace(const QString& path)
{
    const QString local = qv::resolvePath(path);
    const QFileInfo info(local);
    // When nothing lies at the path, not even a dangling link, the export may write.
    if (!info.exists() && !info.isSymLink())
        return {};
    const auto refused = [&path](const QString& what) {
        return qv::Status::failure(path + u" already exists and is "_s + what +
                                   u", not an earlier export: it was left as it is and the export "
                                   u"stopped. Rename the analysis or move that file, then export again."_s);
    };
    // The checks run in this order: anything that is not a regular file, then a file that cannot
    // be read, then a SQLite header in the first 4096 bytes, then any NUL byte in those bytes. A
    // file that passes all four may be replaced.
    if (!info.isFile())
        return refused(u"a folder or other special file"_s);
    QFile file(local);
    if (!file.open(QIODevice::ReadOnly))
        return refused(u"a file that cannot be read"_s);
    const QByteArray head = file.read(4096);
    if (qv::hasSqliteHeader(head))
        return refused(u"a database"_s);
    if (head.contains('\0'))
        return refused(u"a binary file"_s);
    return {};
}

QString withExportExtension(const QString& path)
{
    // Only the last path component is examined, so 'out.d/report' still gets '.CSV' while
    // 'out/report.txt' is kept as it is.
    const QString fileName = QFileInfo(qv::localPath(path)).fileName();
    return fileName.contains(u'.') ? path : path + u".CSV"_s;
}

QString askExportPath(qv::Prompter& prompter, const QString& netFolder, const qv::SiteDatabases& site,
                      qv::PromptKind kind)
{
    const QString chosen = prompter.saveFileName(
        u"Export Log File Report"_s, netFolder,
        u"Comma delimited files (*.csv);;Tab delimited files (*.tab)"_s, qv::OverwriteQuestion::Ask,
        qv::saveTargetCheck(qv::SaveKind::OtherFile, site, kind, ProgramTitle, withExportExtension));
    // Handles the events queued while the dialog was open before the caller goes on.
    QCoreApplication::processEvents();
    if (chosen.trimmed().isEmpty())
        return {};
    return withExportExtension(chosen);
}

QString batchPdfPath(const QString& firstPdf, const QString& statusReportName)
{
    const QFileInfo first(firstPdf);
    QString item = statusReportName.trimmed();
    // Separators in the item name become '_', so the PDF stays beside the first one; 'A/B' gives
    // 'report-A_B.pdf'.
    item.replace(u'/', u'_').replace(u'\\', u'_');
    return first.dir().filePath(first.completeBaseName() + u"-"_s + item + u".pdf"_s);
}

QChar exportSeparator(const QString& path)
{
    // Only the last three characters count, so both 'x.tab' and 'notab' give TAB.
    return path.right(3).toUpper() == u"TAB"_s ? QChar(9) : QChar(u',');
}

} // namespace pellaxis
