/*
 * Produces made-up log-check data for tests: the check value of a data line under a key, a written
 * log spoiled by one keystroke, and the key written as LOGCHECK.INI.
 */
#include "LogCheckValues.h"

#include "common/AlertLog.h"
#include "common/TextFile.h"

using namespace Qt::StringLiterals;

namespace qv::test {

QString checkValueFor(const QString& line, const CheckKeyValues& key)
{
    const QStringList fields = line.split(u' ');
    // With BenchKey, "001 080500 10 0 1 0 20 …" gives 1*5 + 0*13 + 5*7 + 8*19 + 10*3 + 20*9 - 2718
    // = -2316. A missing or non-numeric field counts as 0, and base plays no part.
    const int value = line.mid(0, 3).toInt() * key.weightNumber + line.mid(8, 2).toInt() * key.weightDigits +
                      line.mid(6, 2).toInt() * key.weightMinute + line.mid(4, 2).toInt() * key.weightHour +
                      fields.value(2).toInt() * key.weightKeys + fields.value(6).toInt() * key.weightMouse -
                      key.offset;
    return QString::number(value);
}

void alterDataLine(QStringList& lines, int dataLine)
{
    int seen = 0;
    for (QString& line : lines) {
        // seen rises only on data lines, so a dataLine of 1 or less alters the first one.
        if (!isLogDataLine(line) || ++seen < dataLine)
            continue;
        QStringList fields = line.split(u' ');
        fields[2] = QString::number(fields[2].toInt() + 1);
        // Splitting and joining on single blanks keeps every other field, the check value
        // included, exactly as it was.
        line = fields.join(u' ');
        return;
    }
}

bool writeLogCheckIni(const QString& path, const CheckKeyValues& key)
{
    const QStringList lines{
        u"; Made-up values for tests and the demo network, not those of any workstation program."_s,
        u"[LOGCHECK]"_s,
        u"WEIGHT_NUMBER=%1"_s.arg(key.weightNumber),
        u"WEIGHT_DIGITS=%1"_s.arg(key.weightDigits),
        u"WEIGHT_MINUTE=%1"_s.arg(key.weightMinute),
        u"WEIGHT_HOUR=%1"_s.arg(key.weightHour),
        u"WEIGHT_KEYS=%1"_s.arg(key.weightKeys),
        u"WEIGHT_MOUSE=%1"_s.arg(key.weightMouse),
        u"OFFSET=%1"_s.arg(key.offset),
        u"BASE=%1"_s.arg(key.base),
    };
    return writeTextLines(path, lines).ok();
}

} // namespace qv::test
