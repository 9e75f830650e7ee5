/*
 * Tests the language support: reading a language code from an INI file, building a language file's
 * path from that code, parsing language files into a numbered table of translations, and
 * loadLanguageFor's warning when a file cannot be used. The tests show LoadLanguageFile doing
 * nothing for an empty code and failing for a code that is not three letters. german gives the DEU
 * code that the parsing tests need. TempFolder writes each sample file and returns its path.
 */
#include "common/Language.h"
#include "tests/support/ReadValue.h"

#include "TempFolder.h"
#include "tests/support/PipeDeadline.h"

#include <QFile>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Only the code is set; a Language with an empty code is left untouched by LoadLanguageFile, as
// NoLanguageLeavesEverythingAlone shows.
qv::Language german()
{
    qv::Language language;
    language.code = u"DEU"_s;
    return language;
}

} // namespace

TEST(LoadLanguageName, OnlyThreeLettersSelectALanguage)
{
    const struct
    {
        QByteArray ini;
        QString code;
    } cases[] = {
        {"[MAIN]\r\nLANGUAGE=DEU\r\n", u"DEU"_s},  {"[main]\r\nlanguage=  fra  \r\n", u"fra"_s},
        {"[MAIN]\r\nLANGUAGE=DE\r\n", QString()},  {"[MAIN]\r\nLANGUAGE=DEUT\r\n", QString()},
        {"[MAIN]\r\nLANGUAGE=\r\n", QString()},    {"[MAIN]\r\nLANGUAGE=../\r\n", QString()},
        {"[MAIN]\r\nLANGUAGE=D/U\r\n", QString()}, {"[MAIN]\r\nNETDIR=x\r\n", QString()},
    };
    TempFolder dir;
    for (const auto& c : cases)
        EXPECT_EQ(qv::test::valueOf(qv::LoadLanguageName(dir.write(u"QVNET.INI"_s, c.ini))), c.code) << c.ini.toStdString();
    // A file that does not exist gives an empty code, like a file without the key.
    EXPECT_EQ(qv::test::valueOf(qv::LoadLanguageName(dir.path(u"missing.ini"_s))), QString());
}

TEST(LanguageFilePath, IsBuiltOnlyFromALanguageCode)
{
    // The folder's trailing slash is not doubled, and the code is appended after a dot as given,
    // whatever its letter case.
    EXPECT_EQ(qv::languageFilePath(u"/opt/qv"_s, u"Center"_s, u"DEU"_s), u"/opt/qv/Center.DEU"_s);
    EXPECT_EQ(qv::languageFilePath(u"/opt/qv/"_s, u"Wizard"_s, u"fra"_s), u"/opt/qv/Wizard.fra"_s);
    // Path pieces, short codes, an accented letter and a digit all give an empty path, so no file
    // outside the folder can be named.
    for (const QString& code : {u"../"_s, u"DE"_s, u""_s, u"D\u00C9U"_s, u"DE1"_s})
        EXPECT_EQ(qv::languageFilePath(u"/opt/qv/"_s, u"Center"_s, code), QString()) << code.toStdString();
}

TEST(LoadLanguageFile, RecordsInAnyOrderFillATableWithGaps)
{
    TempFolder dir;
    // A header holds the font, then record 1, whose last field is the title. Each record is a
    // number, the English text and the translation. Line breaks separate fields as commas do
    // (record 9 spans three lines), a later record 2 replaces the earlier one, and blanks around a
    // translation are trimmed. The byte \xFC comes out as ü.
    const QString path = dir.write(u"Center.DEU"_s, "\"Arial\"\r\n"
                                                    "1,\"Corvanta\",\"Corvanta DE\"\r\n"
                                                    "5,\"Five\",\"  F\xFCnf  \"\r\n"
                                                    "2,\"Two\",\"Zwei\"\r\n"
                                                    "9\r\n\"Nine\"\r\n\"Neun\"\r\n"
                                                    "2,\"Two\",\"Zwo\"\r\n");
    qv::Language language = german();
    const qv::Status loaded = qv::LoadLanguageFile(language, path);
    ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
    EXPECT_EQ(language.code, u"DEU"_s);
    EXPECT_EQ(language.font, u"Arial"_s);
    EXPECT_EQ(language.title, u"Corvanta DE"_s);
    // The table runs from 0 to the highest number read, 9, so it has 10 entries, with empty
    // strings where no record was given.
    const QStringList expected{QString(),      QString(), u"Zwo"_s,  QString(), QString(),
                               u"F\u00FCnf"_s, QString(), QString(), QString(), u"Neun"_s};
    EXPECT_EQ(language.table, expected);
    EXPECT_EQ(language.text(9, u"Nine"_s), u"Neun"_s);
    // Entry 4 lies inside the table but was never given, so text returns the empty entry, not the
    // fallback; only a number past the end, such as 10, returns the English fallback.
    EXPECT_EQ(language.text(4, u"Four"_s), QString());
    EXPECT_EQ(language.text(10, u"Ten"_s), u"Ten"_s);
}

TEST(LoadLanguageFile, EntriesZeroAndOneSurviveTheNextFile)
{
    TempFolder dir;
    qv::Language language = german();
    ASSERT_TRUE(qv::LoadLanguageFile(language, dir.write(u"Center.DEU"_s, "\"A\",1,\"x\",\"T\"\r\n"
                                                                          "0,\"z\",\"Null\"\r\n"
                                                                          "1,\"o\",\"Eins\"\r\n"
                                                                          "3,\"t\",\"Drei\"\r\n"))
                    .ok());
    ASSERT_TRUE(qv::LoadLanguageFile(language,
                                     dir.write(u"Wizard.DEU"_s, "\"B\",1,\"x\",\"W\"\r\n1,\"o\",\"Ein\"\r\n"))
                    .ok());
    // After the second file the table is {Null, Ein}: entry 0 is kept from the first file, entry 1
    // is replaced by the second file's record, and entry 3 ("Drei") is gone.
    EXPECT_EQ(language.table, (QStringList{u"Null"_s, u"Ein"_s}));
    EXPECT_EQ(language.font, u"B"_s);
}

TEST(LoadLanguageFile, NoLanguageLeavesEverythingAlone)
{
    qv::Language english;
    english.table = QStringList{u"kept"_s};
    // An empty code makes the load succeed without reading the path; text still returns the
    // fallback although the table holds "kept" at 0, because the language is not active.
    EXPECT_TRUE(qv::LoadLanguageFile(english, u"/nonexistent/Center."_s).ok());
    EXPECT_EQ(english.table, QStringList{u"kept"_s});
    EXPECT_EQ(english.text(0, u"English"_s), u"English"_s);
}

TEST(LoadLanguageFile, BrokenFilesFallBackToEnglish)
{
    const struct
    {
        const char* name;
        QByteArray contents;
        QString errorPart;
    } cases[] = {
        {"header cut short", "\"Arial\"\r\n1,\"x\"\r\n", u"line 2:"_s},
        {"record cut short", "\"A\",1,\"x\",\"T\"\r\n5,\"Five\"\r\n", u"line 2:"_s},
        {"negative number", "\"A\",1,\"x\",\"T\"\r\n-1,\"e\",\"t\"\r\n", u"line 2: text number -1"_s},
        {"number too high", "\"A\",1,\"x\",\"T\"\r\n32768,\"e\",\"t\"\r\n", u"32768"_s},
        {"number far too high", "\"A\",1,\"x\",\"T\"\r\n2147483648,\"e\",\"t\"\r\n",
         u"line 2: text number 2147483648 is not between 0 and 32767"_s},
        {"number with an exponent", "\"A\",1,\"x\",\"T\"\r\n 4E+9 ,\"e\",\"t\"\r\n",
         u"line 2: text number 4E+9 is not between"_s},
        {"open quote", "\"A\",1,\"x\",\"T\"\r\n5,\"e\",\"t\r\n", u"closing quote"_s},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        qv::Language language = german();
        // Old entries are put in first to show that a failed load empties the table instead of
        // keeping old or partly read entries.
        language.table = QStringList{u"old0"_s, u"old1"_s};
        const QString path = dir.write(u"Center.DEU"_s, c.contents);
        const qv::Status loaded = qv::LoadLanguageFile(language, path);
        ASSERT_FALSE(loaded.ok()) << c.name;
        EXPECT_TRUE(loaded.error().contains(c.errorPart)) << c.name << ": " << loaded.error().toStdString();
        EXPECT_TRUE(loaded.error().contains(path)) << c.name;
        EXPECT_FALSE(language.active()) << c.name;
        EXPECT_TRUE(language.table.isEmpty()) << c.name;
        EXPECT_EQ(language.text(0, u"English"_s), u"English"_s) << c.name;
    }

    qv::Language missing = german();
    // Unlike an empty code, a valid code whose file is missing is a failure.
    EXPECT_FALSE(qv::LoadLanguageFile(missing, dir.path(u"Center.FRA"_s)).ok());
    EXPECT_FALSE(missing.active());

    qv::Language unsafe;
    unsafe.code = u"../"_s;
    // A code that is not three letters fails even though a file exists at the given path.
    EXPECT_FALSE(qv::LoadLanguageFile(unsafe, dir.path(u"Center.DEU"_s)).ok());
    EXPECT_FALSE(unsafe.active());
}

TEST(LoadLanguageFile, TheHighestTextNumberFits)
{
    TempFolder dir;
    qv::Language language = german();
    ASSERT_TRUE(
        qv::LoadLanguageFile(language, dir.write(u"Vexlr.DEU"_s, "\"A\",1,\"x\",\"T\"\r\n32767,\"e\",\"t\""))
            .ok());
    EXPECT_EQ(language.table.size(), 32768);
    EXPECT_EQ(language.text(32767, u"e"_s), u"t"_s);
}

// A program's language file that cannot be used leaves the program in English with a warning
// that names the file and what stands at its name: nothing, a folder, a named pipe (never waited
// on), a socket, or a file whose content is broken.
TEST(LoadLanguageFor, AFileThatCannotBeUsedIsNamedForWhatItIs)
{
    TempFolder dir;
    const QString program = dir.root();
    // A lower-case file name, found for the name Vexlr and code DEU.
    dir.write(u"vexlr.deu"_s, "\"Arial\",1,\"x\",\"Vexlor DE\"\r\n5,\"Five\",\"Fuenf\"\r\n");
    dir.write(u"Vexlr.BRK"_s, "\"Arial\"\r\n1,\"x\"\r\n");
    dir.mkdir(u"Vexlr.DIR"_s);
    qv::test::makePipe(dir.path(u"Vexlr.PIP"_s));
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    // The zeroed address and the size check keep a terminating zero after the path in sun_path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(dir.path(u"Vexlr.SOK"_s));
    ASSERT_LT(size_t(socketPath.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    // Binding creates the socket's entry at Vexlr.SOK, which is all the socket case needs; nothing
    // ever connects to it.
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    const qv::test::PipeDeadline deadline({dir.path(u"Vexlr.PIP"_s)});

    const auto warning = [&](const QString& name, const QString& why) -> QString {
        // program is joined to the file name with no separator, so dir.root() must end with one
        // for the expected text to match the path.
        return u"The language file "_s + program + name + why + u" Vexlor is shown in English."_s;
    };
    const struct
    {
        const char* name;
        QString code;
        QString title; // of the language loaded; empty: English
        QString warning;
    } cases[] = {
        {"no language", QString(), {}, {}},
        {"a file, found without regard to letter case", u"DEU"_s, u"Vexlor DE"_s, {}},
        {"nothing", u"FRA"_s, {}, warning(u"Vexlr.FRA"_s, u" was not found."_s)},
        {"a folder", u"DIR"_s, {}, warning(u"Vexlr.DIR"_s, u" is a folder."_s)},
        {"a named pipe", u"PIP"_s, {}, warning(u"Vexlr.PIP"_s, u" is a named pipe, not a file."_s)},
        {"a socket", u"SOK"_s, {}, warning(u"Vexlr.SOK"_s, u" is a socket, not a file."_s)},
        {"a broken file", u"BRK"_s, {},
         warning(u"Vexlr.BRK"_s, u" could not be read (Language file "_s + program +
                                     u"Vexlr.BRK: line 2: a field is missing at the end of the file)."_s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qv::ProgramLanguage loaded = qv::loadLanguageFor(u"Vexlor"_s, program, u"Vexlr"_s, c.code);
        EXPECT_EQ(loaded.warning.toStdString(), c.warning.toStdString());
        // A language counts as loaded only when a title is expected; every failing case must leave
        // the program in English.
        EXPECT_EQ(loaded.language.active(), !c.title.isEmpty());
        EXPECT_EQ(loaded.language.title, c.title);
    }
    ::close(socketFd);
}
