/*
 * Helps the analysis manager with its files in the network folder. It lists saved names by
 * extension and reads the first text of UPDATED.DAT. It builds the paths of the preview report and
 * graph in the Samples folder and deletes those companions, and the analysis graph file, for a
 * name. It also keeps a typed name, once trimmed, within MaxNameLength.
 */
#include "ManagerFiles.h"

#include "AnalysisFile.h"
#include "common/ListInput.h"
#include "common/files/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace pellaxis {

QStringList savedNames(const QString& netFolder, const QString& extension)
{
    QStringList names;
    // Matching is case-insensitive, and a file named only by the extension is skipped. For
    // example, "a.rpt" with ".RPT" gives "a".
    for (const QString& file : qv::listFiles(netFolder))
        if (file.size() > extension.size() && file.endsWith(extension, Qt::CaseInsensitive))
            names.append(file.left(file.size() - extension.size()));
    return names;
}

std::optional<QString> readUpdatedStamp(const QString& netFolder, QString* refused)
{
    const QString path = qv::resolvePath(netFolder + u"UPDATED.DAT"_s);
    // Whatever stands at the name and cannot be read (too large, not a file, not readable) is said.
    int error = 0;
    qv::Expected<qv::ListReader> reader = qv::ListReader::open(path, qv::SettingsBound, &error);
    // A missing file (ENOENT) is silent. Any other open error is reported through refused, when a
    // pointer is given.
    if (!reader && error != ENOENT && refused)
        *refused = reader.error();
    // No file, an unreadable file or an empty file all give no stamp.
    if (!reader || reader.value().atEnd())
        return std::nullopt;
    const qv::Expected<QString> stamp = reader.value().nextText();
    if (!stamp)
        return std::nullopt;
    return stamp.value();
}

bool isPlainName(const QString& name)
{
    // A plain name has no path separators, is not "." or "..", and has no NUL, so the paths built
    // from it stay in their folders.
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QChar(0));
}

QString previewReportPath(const QString& netFolder, const QString& name)
{
    return qv::resolvePath(netFolder + u"Samples/"_s + name + u".Rep"_s);
}

QString previewGraphPath(const QString& netFolder, const QString& name)
{
    return qv::resolvePath(netFolder + u"Samples/"_s + name + u".gsp"_s);
}

qv::Status removeAnalysisCompanions(const QString& netFolder, const QString& name)
{
    // A name that is not plain deletes nothing and reports success.
    if (!isPlainName(name))
        return {};
    QStringList paths = {previewReportPath(netFolder, name), previewGraphPath(netFolder, name)};
    if (const FileResult<QString> graph = AnalysisGraphPath(netFolder, name))
        paths.append(*graph);
    for (const QString& path : paths) {
        const QFileInfo file(path);
        // Only ordinary files: a folder of that name (Samples itself) is never touched.
        if (!file.isFile() && !file.isSymLink())
            continue;
        // Deletion stops at the first failure, and files removed before it stay removed.
        if (!QFile::remove(path))
            return qv::Status::failure(u"The file "_s + path + u" cannot be deleted."_s);
    }
    return {};
}

bool typedNameFits(const QString& text, int selectionStart, int selectionLength, const QString& typed)
{
    QString after = text;
    after.replace(selectionStart, selectionLength, typed);
    // The trimmed text after the edit is measured. For example, "ab" with selection (1, 1) and
    // typed "xy" gives "axy", of length 3.
    return after.trimmed().size() <= MaxNameLength;
}

QString limitedName(const QString& text)
{
    return text.trimmed().left(MaxNameLength);
}

} // namespace pellaxis
