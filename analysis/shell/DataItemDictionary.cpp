#include "DataItemDictionary.h"

#include "common/ListInput.h"
#include "common/Paths.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

constexpr int FieldsPerRecord = 8;

QString faultText(const QString& path, const QString& what)
{
    return u"The data-item dictionary %1 could not be read completely: %2. The group analyses offer only the data items read before it."_s
        .arg(QDir::toNativeSeparators(path), what);
}

// Each fault on a line of its own.
void appendWarning(QString& warning, const QString& fault)
{
    if (!warning.isEmpty())
        warning += QChar(13);
    warning += fault;
}

} // namespace

DataItemDictionaryLoad ReadDataItemDictionary(const QString& programDir)
{
    DataItemDictionaryLoad load;
    DataItemDictionary& d = load.dictionary;
    QString folder = qv::localPath(programDir);
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    const QString path = qv::resolvePath(folder + QLatin1StringView(DataItemDictionary::FileName));

    if (!qv::fileExists(path, true)) {
        load.warning =
            u"The data-item dictionary %1 was not found. The group analyses offer no data items."_s.arg(
                QDir::toNativeSeparators(path));
        return load;
    }
    qv::Expected<qv::ListReader> opened = qv::ListReader::open(path);
    if (!opened) {
        load.warning =
            u"The data-item dictionary %1 could not be read (%2). The group analyses offer no data items."_s
                .arg(QDir::toNativeSeparators(path), opened.error());
        return load;
    }
    qv::ListReader& reader = opened.value();
    int skipped = 0; // records left out so far

    while (!reader.atEnd()) {
        std::array<QString, FieldsPerRecord> fields;
        int firstLine = 0;
        for (int f = 0; f < FieldsPerRecord; ++f) {
            const qv::Expected<QString> field = reader.nextText();
            if (f == 0)
                firstLine = reader.line();
            if (!field) {
                // A record cut short or a broken quote: the complete records before it stay.
                appendWarning(load.warning,
                              faultText(path, u"record %1 (from line %2) is broken at field %3 (%4)"_s
                                                  .arg(skipped + d.count + 1)
                                                  .arg(firstLine)
                                                  .arg(f + 1)
                                                  .arg(field.error())));
                return load;
            }
            if (f == 0 && d.count == DataItemDictionary::MaxItems) {
                appendWarning(
                    load.warning,
                    faultText(path, u"record %1 (line %2) is beyond the %3 records the dictionary holds"_s
                                        .arg(skipped + d.count + 1)
                                        .arg(firstLine)
                                        .arg(DataItemDictionary::MaxItems)));
                return load;
            }
            fields[f] = *field;
        }
        if (fields[0].contains(u'\t')) {
            // The choice list is TAB-separated: such a name would split into several choices and
            // move every later choice onto another item. The record is left out and named.
            appendWarning(
                load.warning,
                u"The data-item dictionary %1: record %2 (line %3) is left out: its display name \"%4\" holds a TAB, which a choice cannot show."_s
                    .arg(QDir::toNativeSeparators(path))
                    .arg(++skipped + d.count)
                    .arg(firstLine)
                    .arg(QString(fields[0]).replace(u'\t', u' ')));
            continue;
        }
        const int i = d.count++;
        d.choiceList += u'\t' + fields[0];
        d.DataItemColumn[i] = fields[1];
        d.DataItemHeader[0][i] = fields[2];
        d.DataItemHeader[1][i] = fields[3];
        d.DataItemHeader[2][i] = fields[4];
        d.DataItemCondition[i] = fields[5];
        d.DataItemFormat[i] = fields[6];
        d.DataItemSpare[i] = fields[7];
    }
    return load;
}

} // namespace pellaxis
