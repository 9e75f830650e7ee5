#pragma once

#include "Result.h"

#include <QString>
#include <QStringList>

namespace qv {

// The interface language of a program: code, font, title and the numbered texts.
// An empty code switches every translation step off.
struct Language
{
    QString code; // three letters, or empty
    QString font;
    QString title;
    QStringList table; // entry n is the translation numbered n; missing numbers are empty

    bool active() const { return !code.isEmpty(); }
    // Entry n when a language is set and the entry exists, otherwise the English text.
    QString text(int n, const QString& english) const;
};

// Exactly three letters A-Z or a-z: the only codes that may become part of a file name.
bool isLanguageCode(const QString& code);
// programDir + stem + "." + code, or an empty text when code is not a language code.
QString languageFilePath(const QString& programDir, const QString& stem, const QString& code);

// The language code from [MAIN] LANGUAGE of the given QVNET.INI: the value when it is exactly
// three letters, else empty. A QVNET.INI that cannot be read is refused (see IniFile::read).
Expected<QString> LoadLanguageName(const QString& qvnetIniPath);

// Loads the language file at path (see languageFilePath) into language (font, title, table)
// when a language is set. Records: font; number, text, title; then text number (0..32767),
// English text, translation (stored without surrounding blanks), in any order, a later
// duplicate winning. Entries 0 and 1 keep their old text until the file sets them; the other
// entries are replaced. On a missing or broken file (a record cut short, a text number out of
// range) or a code that is not three letters the language falls back to English (everything
// cleared) and the failure, with file and line, is returned for the caller to report.
Status LoadLanguageFile(Language& language, const QString& path);

// A program's language as loaded at start-up, and what the program tells the user when its file
// could not be used.
struct ProgramLanguage
{
    Language language; // English (no code) unless the file was loaded
    QString warning;   // empty when the file was loaded or no language is set
};

// Loads the language file of programName for code: languageFilePath(programDir, stem, code),
// found without regard to letter case. No code: English without a warning. Otherwise, when the
// file cannot be used the language is English and the warning, ending "<programName> is shown in
// English.", names the file and why: "was not found" when nothing is at the name, "is a named
// pipe, not a file" (a folder, a socket, a device; see notAFileKind) when something else is, or
// "could not be read (<why>)" when its content is broken.
ProgramLanguage loadLanguageFor(const QString& programName, const QString& programDir, const QString& stem,
                                const QString& code);
// The same for the code [MAIN] LANGUAGE of qvnetIniPath gives (LoadLanguageName); a QVNET.INI that
// cannot be read leaves the program in English, the warning naming the refusal.
ProgramLanguage loadLanguageFor(const QString& programName, const QString& programDir, const QString& stem,
                                const Expected<QString>& code);

} // namespace qv
