#include "BatchFile.h"

#include "AnalysisFields.h"

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// Why the batch cannot hold the analysis of that name; ok when it can.
FileStatus checkEntry(const AnalysisNameRule& rule, const QString& batchName, const QString& name)
{
    const FileStatus checked = rule.check(name, u".RPT"_s);
    if (!checked)
        return FileStatus::failure(
            FileFault::BadName,
            u"The batch %1 cannot hold the analysis \"%2\": %3"_s.arg(batchName, name, checked.error()));
    return {};
}

FileStatus checkEntries(const QString& netFolder, const QString& batchName, const QStringList& names)
{
    const AnalysisNameRule rule(netFolder);
    for (const QString& name : names) {
        if (const FileStatus checked = checkEntry(rule, batchName, name); !checked)
            return checked;
    }
    return {};
}

} // namespace

FileStatus WriteBatchReport(const QString& netFolder, const QString& batchName, const QStringList& names,
                            const qv::SiteDatabases& site)
{
    const FileResult<QString> path = BatchFilePath(netFolder, batchName);
    if (!path)
        return path.status();
    if (const FileStatus checked = checkEntries(netFolder, batchName, names); !checked)
        return checked;
    FieldWriter writer(u"the batch file"_s);
    writer.texts(names, u"the batch"_s);
    return writer.save(*path, site);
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
    // Each name is checked as it is read, while its text is still in the processor's cache; a
    // failure to read the file still comes before a name the rule refuses, as if all were read
    // first.
    const AnalysisNameRule rule(netFolder);
    FileStatus checked; // fails from the first name the rule refuses on
    for (int i = 0; i < count && !reader->atEnd(); ++i) {
        QString name;
        reader->text(name, {field, i + 1});
        if (!reader->status())
            return reader->status();
        if (checked)
            checked = checkEntry(rule, batchName, name);
        names.append(name);
    }
    if (!checked)
        return checked;
    return names;
}

} // namespace pellaxis
