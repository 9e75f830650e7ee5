/*
 * Orders and searches last names by one byte key: UTF-8 with ASCII capitals lowered, compared byte
 * by byte and then by length.
 */
#include "UserSearch.h"

#include "common/files/UserFolders.h"

#include <QByteArray>
#include <cstring>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// The bytes NOCASE compares: UTF-8 with A to Z folded to a to z.
QByteArray noCaseKey(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    for (char& c : bytes)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return bytes;
}

int compareKeys(const QByteArray& a, const QByteArray& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    // memcmp compares bytes as unsigned, which for UTF-8 is code-point order; when the leading
    // bytes are equal the shorter key sorts first, so "ab" comes before "abc".
    if (const int bytes = common > 0 ? std::memcmp(a.constData(), b.constData(), size_t(common)) : 0)
        return bytes;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

int compareNoCase(const QString& a, const QString& b)
{
    return compareKeys(noCaseKey(a), noCaseKey(b));
}

int firstUserAtOrAfter(const QStringList& lastNames, const QString& text)
{
    const QByteArray wanted = noCaseKey(text.trimmed());
    int found = -1;
    QByteArray foundKey;
    for (qsizetype row = 0; row < lastNames.size(); ++row) {
        const QString& name = lastNames.at(row);
        if (name.isNull() || isFreeSlotName(name))
            continue;
        const QByteArray key = noCaseKey(name);
        // Keeps the smallest key at or after the text, and the strict < keeps the earliest row
        // among equal names. For Smith, adams, Brown and the text "b", row 0 is found first and
        // row 2 replaces it.
        if (compareKeys(key, wanted) >= 0 && (found < 0 || compareKeys(key, foundKey) < 0)) {
            found = int(row);
            foundKey = key;
        }
    }
    return found;
}

QString noUserAtOrAfterText(const QString& text)
{
    return u"No user found at or after \""_s + text.trimmed() + u"\"."_s;
}

} // namespace qv
