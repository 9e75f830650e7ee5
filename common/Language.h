#pragma once

#include "Result.h"

#include <QString>
#include <QStringList>

namespace qv {

// The interface language of a program: code, font, title and the numbered texts.
// An empty code switches every translation step off.
struct Language
{
    QString code;        // three letters, or empty
    QString font;
    QString title;
    QStringList table;   // entry n is the translation numbered n; missing numbers are empty

    bool active() const { return !code.isEmpty(); }
    // Entry n when a language is set and the entry exists, otherwise the English text.
    QString text(int n, const QString& english) const;
};

// The language code from [MAIN] LANGUAGE of the given QVNET.INI: the value when it is exactly
// three letters, else empty.
QString LoadLanguageName(const QString& qvnetIniPath);

// Loads stem.code from the program folder into language (font, title, table). Entries 0 and 1
// keep their old text until the file sets them. A code that is not three letters is never used
// in a file name. On a missing or broken file the language falls back to English (code cleared,
// table emptied) and the failure is returned for the caller to report or ignore.
Status LoadLanguageFile(Language& language, const QString& path);

} // namespace qv
