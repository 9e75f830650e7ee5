#include "LogCheck.h"

#include "common/CharScan.h"
#include "common/IniFile.h"
#include "common/IniFolder.h"
#include "common/Numbers.h"
#include "common/Strings.h"
#include "common/files/Paths.h"
#include "common/TextFile.h"

#include <QRegularExpression>
#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace vexlor {

namespace {

constexpr int Int16Min = -32768;
constexpr int Int16Max = 32767;

// A whole number of any range, as long as its value does not matter for the check of syntax.
bool isWholeNumberText(const QString& text)
{
    static const QRegularExpression whole(u"^[+-]?[0-9]+$"_s);
    return whole.match(text).hasMatch();
}

// A column group or field read as a 16-bit number: blanks, tabs and line feeds skipped, read up
// to the first character that cannot continue a number, 0 without digits, rounded half to even.
// nullopt when the value does not fit. Plain digits (the usual case) are read without Val.
std::optional<int> readInt16(QStringView text)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text.front() == u'-';
    if (negative)
        i = 1;
    const qsizetype digits = text.size() - i;
    if (digits > 0 && digits <= 5) {
        int value = 0;
        for (; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c < u'0' || c > u'9')
                break;
            value = value * 10 + (c.unicode() - u'0');
        }
        if (i == text.size()) {
            value = negative ? -value : value;
            if (value < Int16Min || value > Int16Max)
                return std::nullopt;
            return value;
        }
    }
    const auto value = qv::toInt16(qv::Val(text));
    if (!value)
        return std::nullopt;
    return int(*value);
}

// Signed 16-bit arithmetic: every product, sum and difference is checked.
class Int16Sum
{
public:
    bool ok() const { return m_ok; }

    int product(int a, int b) { return checked(a * b); }
    int sum(int a, int b) { return checked(a + b); }
    int difference(int a, int b) { return checked(a - b); }

private:
    int checked(int value)
    {
        if (value < Int16Min || value > Int16Max) {
            m_ok = false;
            return 0;
        }
        return value;
    }
    bool m_ok = true;
};

struct KeyName
{
    const char16_t* name;
    std::int16_t LogCheckKey::*value;
};

constexpr std::array<KeyName, 8> KeyNames{{
    {u"WEIGHT_NUMBER", &LogCheckKey::weightNumber},
    {u"WEIGHT_DIGITS", &LogCheckKey::weightDigits},
    {u"WEIGHT_MINUTE", &LogCheckKey::weightMinute},
    {u"WEIGHT_HOUR", &LogCheckKey::weightHour},
    {u"WEIGHT_KEYS", &LogCheckKey::weightKeys},
    {u"WEIGHT_MOUSE", &LogCheckKey::weightMouse},
    {u"OFFSET", &LogCheckKey::offset},
    {u"BASE", &LogCheckKey::base},
}};

// A value with a comment after it ("12   ; the leading number") is the text before the ';'.
QString withoutComment(const QString& value)
{
    const qsizetype semicolon = value.indexOf(u';');
    return (semicolon < 0 ? value : value.left(semicolon)).trimmed();
}

} // namespace

qv::Expected<LogCheckKey> readLogCheckKey(const QString& path)
{
    using Result = qv::Expected<LogCheckKey>;
    const QString settings = u"the workstation program's check settings"_s;
    // The file read once, within its bound (a larger one is refused, naming its size), and every
    // key looked up in that one pass (the first of a repeated one).
    const auto read = qv::readFileIfThere(qv::resolvePath(path), qv::SettingsBound);
    if (!read)
        return Result::failure(qv::thenSentence(
            read.error(), u"That file holds %1; without them no log line can be verified."_s.arg(settings)));
    if (!read.value())
        return Result::failure(
            u"%1 is missing: without %2 no log line can be verified."_s.arg(path, settings));
    const QByteArray& bytes = *read.value();
    QList<qv::IniKey> keys;
    for (const KeyName& k : KeyNames)
        keys.append({LogCheckSection, QString::fromUtf16(k.name)});
    const QList<std::optional<QString>> values = qv::iniValuesIn(bytes, keys);
    LogCheckKey key;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const KeyName& k = KeyNames[size_t(i)];
        const QString& name = keys[i].key;
        const QString text = withoutComment(qv::iniValueOrEmpty(values[i].value_or(QString())));
        if (text.isEmpty())
            return Result::failure(u"%1: [%2] %3 is missing."_s.arg(path, LogCheckSection, name));
        if (!isWholeNumberText(text))
            return Result::failure(u"%1: [%2] %3 is not a whole number."_s.arg(path, LogCheckSection, name));
        const auto value = qv::toInt16(qv::Val(text));
        if (!value)
            return Result::failure(
                u"%1: [%2] %3 lies outside -32768 to 32767."_s.arg(path, LogCheckSection, name));
        key.*(k.value) = *value;
    }
    return key;
}

qv::Expected<LogCheckKey> LoadLogCheckKey(const QString& iniDir)
{
    return readLogCheckKey(qv::iniFilePath(iniDir, LogCheckFileName));
}

int CheckLogLine(QStringView line, const LogCheckKey& key)
{
    // Columns 1-3, 5-6, 7-8 and 9-10.
    const auto number = readInt16(line.mid(0, 3));
    const auto hour = readInt16(line.mid(4, 2));
    const auto minute = readInt16(line.mid(6, 2));
    const auto digits = readInt16(line.mid(8, 2));

    // Fields 0 to 12 in one walk; the last field ends at the line's end (the walk appends a blank),
    // and past it every index repeats the last field found.
    std::array<QStringView, 13> fields;
    int found = 0;
    qsizetype start = 0;
    for (qsizetype blank = qv::findChar(line, u' '); blank >= 0 && found < 13; blank = qv::findChar(line, u' ', start)) {
        fields[found++] = line.sliced(start, blank - start);
        start = blank + 1;
    }
    if (found < 13) {
        const QStringView last = line.sliced(start);
        while (found < 13)
            fields[found++] = last;
    }
    const auto keys = readInt16(fields[2]);
    const auto mouse = readInt16(fields[6]);
    const auto stored = readInt16(fields[12]);
    if (!number || !hour || !minute || !digits || !keys || !mouse || !stored)
        return LineNotCheckable;

    Int16Sum s;
    int computed = s.product(*number, key.weightNumber);
    computed = s.sum(computed, s.product(*digits, key.weightDigits));
    computed = s.sum(computed, s.product(*minute, key.weightMinute));
    computed = s.sum(computed, s.product(*hour, key.weightHour));
    computed = s.sum(computed, s.product(*keys, key.weightKeys));
    computed = s.sum(computed, s.product(*mouse, key.weightMouse));
    computed = s.difference(computed, key.offset);

    const int baseLessHour = s.difference(key.base, *hour);
    if (s.difference(*stored, computed) == baseLessHour)
        computed = s.sum(computed, baseLessHour);
    if (s.difference(*stored, computed) == *digits)
        computed = s.sum(computed, *digits);
    const int result = s.difference(computed, *stored);
    return s.ok() ? result : LineNotCheckable;
}

LogLineFields SplitLogLineFields(QStringView line)
{
    return qv::alertDataFields(line);
}

bool isIdleMinuteLine(QStringView line)
{
    return line.mid(11, 19) == u"0 0 0 0 0 0 0 0 0 0";
}

bool isRestartLine(QStringView line)
{
    return line.left(3).compare(u"STA", Qt::CaseInsensitive) == 0;
}

} // namespace vexlor
