#include "BatchFile.h"

#include "AnalysisFields.h"

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

FileStatus checkEntries(const QString& netFolder, const QString& batchName, const QStringList& names)
{
    const AnalysisNameRule rule(netFolder);
    for (const QString& name : names) {
        const FileStatus checked = rule.check(name, u".RPT"_s);
        if (!checked)
            return FileStatus::failure(
                FileFault::BadName,
                u"The batch %1 cannot hold the analysis \"%2\": %3"_s.arg(batchName, name, checked.error()));
    }
    return {};
}

} // namespace

FileStatus WriteBatchReport(const QString& netFolder, const QString& batchName, const QStringList& names)
{
    const FileResult<QString> path = BatchFilePath(netFolder, batchName);
    if (!path)
        return path.status();
    if (const FileStatus checked = checkEntries(netFolder, batchName, names); !checked)
        return checked;
    FieldWriter writer;
    writer.texts(names, u"the batch"_s);
    return writer.save(*path);
}

FileResult<QStringList> ReadBatchReport(const QString& netFolder, const QString& batchName)
{
    FileResult<FieldReader> reader = FieldReader::open(BatchFilePath(netFolder, batchName));
    if (!reader)
        return reader.status();
    // A file holding fewer names than its count ends quietly with the names present.
    int count = 0;
    if (!reader->atEnd() && !reader->number(count, Width::Integer, u"the count of the batch"_s))
        return reader->status();
    QStringList names;
    const QString field = u"the batch"_s;
    for (int i = 0; i < count && !reader->atEnd(); ++i) {
        QString name;
        reader->text(name, {field, i + 1});
        if (!reader->status())
            return reader->status();
        names.append(name);
    }
    if (const FileStatus checked = checkEntries(netFolder, batchName, names); !checked)
        return checked;
    return names;
}

} // namespace pellaxis
