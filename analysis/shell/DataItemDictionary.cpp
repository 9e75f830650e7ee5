#include "DataItemDictionary.h"

#include "common/ListInput.h"
#include "common/files/Paths.h"

#include <QDir>
#include <QStringList>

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

// Records left out because their display name holds a TAB: the warning names the first few.
struct LeftOutRecords
{
    static constexpr int Named = 5;       // records the warning names
    static constexpr int NameLength = 40; // characters shown of each name

    int count = 0;
    QStringList named;

    void add(int record, int line, QString name)
    {
        ++count;
        if (named.size() == Named)
            return;
        for (QChar& c : name) {
            if (c.unicode() < 32)
                c = u' ';
        }
        if (name.size() > NameLength)
            name = name.left(NameLength) + u"..."_s;
        named.append(u"record %1 (line %2) \"%3\""_s.arg(record).arg(line).arg(name));
    }

    // One sentence, whatever the number of records.
    QString sentence(const QString& path) const
    {
        const QString file = QDir::toNativeSeparators(path);
        if (count == 1)
            return u"The data-item dictionary %1: %2 is left out: its display name holds a TAB, which a choice cannot show."_s
                .arg(file, named.first());
        QString list = named.join(u", "_s);
        if (count > named.size())
            list += u" and %1 more"_s.arg(count - named.size());
        return u"The data-item dictionary %1: %2 records are left out because their display names hold a TAB, which a choice cannot show: %3."_s
            .arg(file)
            .arg(count)
            .arg(list);
    }
};

} // namespace

DataItemDictionaryLoad ReadDataItemDictionary(const QString& programDir)
{
    DataItemDictionaryLoad load;
    DataItemDictionary& d = load.dictionary;
    QString folder = qv::localPath(programDir);
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    const QString path = qv::resolvePath(folder + QLatin1StringView(DataItemDictionary::FileName));

    qv::Expected<std::optional<qv::ListReader>> opened = qv::ListReader::openIfThere(path, qv::ListFileBound);
    if (!opened) {
        load.warning =
            u"The data-item dictionary %1 could not be read (%2). The group analyses offer no data items."_s
                .arg(QDir::toNativeSeparators(path), opened.error());
        return load;
    }
    if (!opened.value()) {
        load.warning =
            u"The data-item dictionary %1 was not found. The group analyses offer no data items."_s.arg(
                QDir::toNativeSeparators(path));
        return load;
    }
    qv::ListReader& reader = *opened.value();
    // Every record read counts towards the bound, kept or left out, so that reading ends after
    // MaxItems records whatever the file holds.
    int records = 0;
    LeftOutRecords leftOut;
    QString fault;

    while (fault.isEmpty() && !reader.atEnd()) {
        std::array<QString, FieldsPerRecord> fields;
        int firstLine = 0;
        bool complete = true;
        for (int f = 0; f < FieldsPerRecord; ++f) {
            const qv::Expected<QString> field = reader.nextText();
            if (f == 0)
                firstLine = reader.line();
            if (!field) {
                // A record cut short or a broken quote: the complete records before it stay.
                fault = faultText(path, u"record %1 (from line %2) is broken at field %3 (%4)"_s
                                            .arg(records + 1)
                                            .arg(firstLine)
                                            .arg(f + 1)
                                            .arg(field.error()));
                complete = false;
                break;
            }
            if (f == 0 && records == DataItemDictionary::MaxItems) {
                fault = faultText(path, u"record %1 (line %2) is beyond the %3 records the dictionary holds"_s
                                            .arg(records + 1)
                                            .arg(firstLine)
                                            .arg(DataItemDictionary::MaxItems));
                complete = false;
                break;
            }
            fields[f] = *field;
        }
        if (!complete)
            break;
        ++records;
        if (fields[0].contains(u'\t')) {
            // The choice list is TAB-separated: such a name would split into several choices and
            // move every later choice onto another item.
            leftOut.add(records, firstLine, fields[0]);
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
    if (leftOut.count > 0)
        appendWarning(load.warning, leftOut.sentence(path));
    if (!fault.isEmpty())
        appendWarning(load.warning, fault);
    return load;
}

} // namespace pellaxis
