#include "common/Language.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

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
        EXPECT_EQ(qv::LoadLanguageName(dir.write(u"QVNET.INI"_s, c.ini)), c.code) << c.ini.toStdString();
    EXPECT_EQ(qv::LoadLanguageName(dir.path(u"missing.ini"_s)), QString());
}

TEST(LanguageFilePath, IsBuiltOnlyFromALanguageCode)
{
    EXPECT_EQ(qv::languageFilePath(u"/opt/qv"_s, u"Center"_s, u"DEU"_s), u"/opt/qv/Center.DEU"_s);
    EXPECT_EQ(qv::languageFilePath(u"/opt/qv/"_s, u"Wizard"_s, u"fra"_s), u"/opt/qv/Wizard.fra"_s);
    for (const QString& code : {u"../"_s, u"DE"_s, u""_s, u"D\u00C9U"_s, u"DE1"_s})
        EXPECT_EQ(qv::languageFilePath(u"/opt/qv/"_s, u"Center"_s, code), QString()) << code.toStdString();
}

TEST(LoadLanguageFile, RecordsInAnyOrderFillATableWithGaps)
{
    TempFolder dir;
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
    const QStringList expected{QString(),      QString(), u"Zwo"_s,  QString(), QString(),
                               u"F\u00FCnf"_s, QString(), QString(), QString(), u"Neun"_s};
    EXPECT_EQ(language.table, expected);
    EXPECT_EQ(language.text(9, u"Nine"_s), u"Neun"_s);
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
    EXPECT_EQ(language.table, (QStringList{u"Null"_s, u"Ein"_s}));
    EXPECT_EQ(language.font, u"B"_s);
}

TEST(LoadLanguageFile, NoLanguageLeavesEverythingAlone)
{
    qv::Language english;
    english.table = QStringList{u"kept"_s};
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
    EXPECT_FALSE(qv::LoadLanguageFile(missing, dir.path(u"Center.FRA"_s)).ok());
    EXPECT_FALSE(missing.active());

    qv::Language unsafe;
    unsafe.code = u"../"_s;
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
