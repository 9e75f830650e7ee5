/*
 * Loads a program's translation table. LoadLanguageName reads the three-letter code from [MAIN]
 * LANGUAGE. languageFilePath names the file stem.code in the program folder. loadLanguageFor looks
 * at that name, reads it through LoadLanguageFile, and turns every failure into a warning that the
 * program is shown in English. Language::text then gives the translation of a text number when the
 * language is active and the number lies in the table, and otherwise the English text passed in.
 */
#include "Language.h"

#include "common/files/FileOpen.h"
#include "IniFile.h"
#include "ListInput.h"
#include "Numbers.h"
#include "common/files/Paths.h"
#include "Strings.h"

#include <QFile>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// The largest value a std::int16_t holds, quoted in the out-of-range message.
constexpr int HighestTextNumber = 32767;

// Reads the file's records over the table's first two entries; the language is left alone
// unless the whole file reads.
Status readLanguageFile(Language& language, const QString& path)
{
    Expected<ListReader> opened = ListReader::open(path, LanguageFileBound);
    if (!opened)
        return opened.status();
    ListReader& reader = opened.value();
    const auto broken = [&](const QString& what) {
        return Status::failure(u"Language file %1: %2"_s.arg(path, what));
    };

    const Expected<QString> font = reader.nextText();
    // Each header read runs only when the one before it succeeded; otherwise it carries the
    // earlier failure along, so the title check reports the first error.
    const Expected<double> unusedNumber = font ? reader.nextNumber() : font.status();
    const Expected<QString> unusedText = unusedNumber ? reader.nextText() : unusedNumber.status();
    const Expected<QString> title = unusedText ? reader.nextText() : unusedText.status();
    if (!title)
        return broken(title.error());

    // The new table starts from the current first two entries, padded with empty texts when they
    // are missing; records then set entries by number, and may overwrite these two as well.
    QStringList table = language.table.mid(0, 2);
    while (table.size() < 2)
        table.append(QString());
    while (!reader.atEnd()) {
        // Read as text, so that a number out of range is quoted as the file writes it.
        const Expected<QString> number = reader.nextText();
        if (!number)
            return broken(number.error());
        // The text is converted by Val and then toInt16. For example, "40000" does not fit and
        // "-5" is negative; both are refused, quoting the text as the file wrote it.
        const std::optional<std::int16_t> entry = toInt16(Val(*number));
        if (!entry || *entry < 0)
            return broken(u"line %1: text number %2 is not between 0 and %3"_s.arg(
                QString::number(reader.line()), *number, QString::number(HighestTextNumber)));
        const Expected<QString> english = reader.nextText();
        const Expected<QString> translation = english ? reader.nextText() : english.status();
        if (!translation)
            return broken(translation.error());
        // For example, entry 10 on a table of size 2 appends 9 empty texts, so the table grows to
        // size 11.
        while (table.size() <= *entry)
            table.append(QString());
        table[*entry] = StripNull(*translation);
    }
    // The language is changed only here, after every record has read, so a failure leaves it as it
    // was.
    language.font = *font;
    language.title = *title;
    language.table = std::move(table);
    return {};
}

} // namespace

QString Language::text(int n, const QString& english) const
{
    if (active() && n >= 0 && n < table.size())
        return table.at(n);
    return english;
}

bool isLanguageCode(const QString& code)
{
    // For example, "deu" passes, while "de" and "d3u" fail.
    if (code.size() != 3)
        return false;
    for (const QChar c : code) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    }
    return true;
}

QString languageFilePath(const QString& programDir, const QString& stem, const QString& code)
{
    // An unusable code gives an empty path, which loadLanguageFor reports as not found.
    if (!isLanguageCode(code))
        return {};
    QString dir = programDir;
    if (!dir.isEmpty() && !dir.endsWith(u'/') && !dir.endsWith(u'\\'))
        dir += u'/';
    return dir + stem + u'.' + code;
}

Expected<QString> LoadLanguageName(const QString& qvnetIniPath)
{
    const Expected<QString> value = IniFile(qvnetIniPath).read(u"MAIN"_s, u"LANGUAGE"_s);
    if (!value)
        return value;
    const QString code = StripNull(*value);
    // A value that is not a code, such as the default "Not Used", becomes empty, which means no
    // language; a refused read is passed on as it is.
    return isLanguageCode(code) ? code : QString();
}

Status LoadLanguageFile(Language& language, const QString& path)
{
    if (!language.active())
        return {};
    Status loaded = isLanguageCode(language.code)
                        ? readLanguageFile(language, path)
                        : Status::failure(u"Language code \"%1\" is not three letters"_s.arg(language.code));
    // Any failure resets the language to a default Language, so a half-loaded table is never used.
    if (!loaded)
        language = Language();
    return loaded;
}

ProgramLanguage loadLanguageFor(const QString& programName, const QString& programDir, const QString& stem,
                                const QString& code)
{
    ProgramLanguage loaded;
    if (code.isEmpty())
        return loaded;
    const QString path = resolvePath(languageFilePath(programDir, stem, code));
    const QString english = u" %1 is shown in English."_s.arg(programName);
    // Only what stands at the name is looked at here; the file is read without waiting.
    const NameLook look = path.isEmpty() ? NameLook{ENOENT, {}, path} : lookAtName(path);
    if (look.nothing()) {
        loaded.warning = u"The language file %1 was not found."_s.arg(path) + english;
        return loaded;
    }
    // A name that is not an ordinary file is refused with what the look said. A denied look goes
    // on to the read, so that its own failure is reported instead.
    if (!look.file() && look.error != EACCES) {
        loaded.warning = u"The language file %1."_s.arg(look.said()) + english;
        return loaded;
    }
    Language language;
    language.code = code;
    if (const Status read = LoadLanguageFile(language, path); !read) {
        loaded.warning = u"The language file %1 could not be read (%2)."_s.arg(path, read.error()) + english;
        return loaded;
    }
    loaded.language = language;
    return loaded;
}

ProgramLanguage loadLanguageFor(const QString& programName, const QString& programDir, const QString& stem,
                                const Expected<QString>& code)
{
    // A code that could not be read becomes a warning that the program runs in English; it does
    // not stop the program.
    if (code)
        return loadLanguageFor(programName, programDir, stem, *code);
    ProgramLanguage english;
    english.warning = thenSentence(code.error(), u"%1 is shown in English."_s.arg(programName));
    return english;
}

} // namespace qv
