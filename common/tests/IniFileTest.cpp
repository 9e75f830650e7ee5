/*
 * Tests IniFile, the reader and writer of sectioned key=value files, and the helpers that find the
 * folder those files live in. Reads follow the profile rules the cases spell out: names match
 * without regard to case, the first section and the first key of a name win, and values are
 * trimmed and cut to 254 characters. Writes change only the line or section they touch, keep every
 * other byte, and refuse names and values that a later read could not find. A batch either lands
 * whole or leaves the file as it was. Two readers written here check visitSection and iniValuesIn
 * against a plain line-by-line read and against single reads, over edge cases and random files.
 */
#include "common/IniFile.h"
#include "tests/support/ReadValue.h"
#include "tests/support/Accounts.h"
#include "tests/support/RefusedFiles.h"

#include "TempFolder.h"
#include "common/IniFolder.h"
#include "common/Language.h"
#include "common/TextFile.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// The read cases probe mixed-case duplicates of section and key, blank and padded values, bytes
// above 0x7F, and a second [main] after [FLAGS].
const QByteArray sample = "; network settings\r\n"
                          "[Main]\r\n"
                          "NetDir = F:\\QV\\ \r\n"
                          "LASTUSER=QV000012.DIR\r\n"
                          "netdir=second\r\n"
                          "Empty=\r\n"
                          "Blank=   \r\n"
                          "Padded=  two words  \r\n"
                          "Unused=Not Used yet\r\n"
                          "Money=\x80\xE9\r\n"
                          "\r\n"
                          "[FLAGS]\r\n"
                          "LANGLOC=C:\\LANG\\\r\n"
                          "[main]\r\n"
                          "LANGUAGE=DEU\r\n";

struct IniCase
{
    QString section, key, value;
};

} // namespace

TEST(IniFile, ReadsWithTheProfileRules)
{
    TempFolder dir;
    const qv::IniFile ini(dir.write(u"QVNET.INI"_s, sample));
    // An absent key or section gives Not Used by default. The comment line holds no '=' and so is
    // never a key.
    const IniCase cases[] = {
        {u"MAIN"_s, u"NETDIR"_s, u"F:\\QV\\"_s}, // case ignored, trimmed, first match wins
        {u"main"_s, u"lastuser"_s, u"QV000012.DIR"_s},
        {u"MAIN"_s, u"EMPTY"_s, QString()},
        {u"MAIN"_s, u"Blank"_s, QString()},
        {u"MAIN"_s, u"Padded"_s, u"two words"_s},
        {u"MAIN"_s, u"Money"_s, u"\u20AC\u00E9"_s},
        {u"Flags"_s, u"LangLoc"_s, u"C:\\LANG\\"_s},
        {u"MAIN"_s, u"LANGUAGE"_s, u"Not Used"_s}, // only the first [MAIN] is looked at
        {u"MAIN"_s, u"MISSING"_s, u"Not Used"_s},
        {u"NOSECTION"_s, u"NETDIR"_s, u"Not Used"_s},
        {u"MAIN"_s, u"; network settings"_s, u"Not Used"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::test::valueOf(ini.read(c.section, c.key)), c.value) << c.key.toStdString();
    // A missing file gives the caller's default, not an error.
    EXPECT_EQ(qv::test::valueOf(qv::IniFile(dir.path(u"missing.ini"_s)).read(u"MAIN"_s, u"NETDIR"_s, u"dflt"_s)), u"dflt"_s);
    // A lower-case path still reaches the file written as QVNET.INI.
    EXPECT_EQ(qv::test::valueOf(qv::IniFile(dir.path(u"qvnet.ini"_s)).read(u"MAIN"_s, u"LASTUSER"_s)), u"QV000012.DIR"_s);
}

// A file that is there and cannot be read (over its bound, a folder at its name, one the account
// may not read) is refused in the reader's words by every read, never read as the default; a
// missing file keeps the default.
TEST(IniFile, AFileThatCannotBeReadIsRefusedNeverReadAsTheDefault)
{
    TempFolder dir;
    const QString path = dir.path(u"QVNET.INI"_s);
    // Each of the three readers must surface the refusal message, never the default or Not Used.
    const auto expectRefused = [&path](const QString& refusal) {
        const QString refused = u"refused: "_s + refusal;
        EXPECT_EQ(qv::test::valueOf(qv::IniFile(path).read(u"MAIN"_s, u"NETDIR"_s, u"dflt"_s)), refused);
        EXPECT_EQ(qv::test::valueOf(qv::readIniValue(qv::IniFile(path), u"MAIN"_s, u"LASTUSER"_s)), refused);
        EXPECT_EQ(qv::test::valueOf(qv::LoadLanguageName(path)), refused);
    };
    // Each shape is planted at the same path, checked, then removed so the next one starts from
    // nothing.
    for (const qv::test::RefusedFile& shape : qv::test::refusedFiles()) {
        SCOPED_TRACE(shape.name);
        expectRefused(shape.plant(path, qv::SettingsBound));
        qv::test::RefusedFile::remove(path);
    }
    dir.write(u"QVNET.INI"_s, sample);
    // With no permissions the file exists but cannot be opened. A superuser opens it anyway, so
    // that check is skipped for one.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    if (!qv::test::asSuperUser())
        expectRefused(u"Cannot read "_s + path + u": Permission denied"_s);
    EXPECT_EQ(qv::test::valueOf(qv::IniFile(dir.path(u"none.ini"_s)).read(u"MAIN"_s, u"NETDIR"_s, u"dflt"_s)),
              u"dflt"_s);
    // A path inside a folder that does not exist counts as a missing file and gives Not Used.
    EXPECT_EQ(qv::test::valueOf(qv::IniFile(dir.path(u"none/QVNET.INI"_s)).read(u"MAIN"_s, u"NETDIR"_s)),
              u"Not Used"_s);
}

TEST(IniFile, ReadsAtMost254Characters)
{
    TempFolder dir;
    const QByteArray value(300, 'x');
    const qv::IniFile ini(dir.write(u"A.INI"_s, "[MAIN]\r\nKEY=" + value + "\r\n"));
    // Both read and readIniValue return only the first 254 of the 300 characters on file.
    EXPECT_EQ(qv::test::valueOf(ini.read(u"MAIN"_s, u"KEY"_s)), QString(254, u'x'));
    EXPECT_EQ(qv::test::valueOf(qv::readIniValue(ini, u"MAIN"_s, u"KEY"_s)), QString(254, u'x'));
}

TEST(IniFile, NotUsedReadsAsEmpty)
{
    TempFolder dir;
    const qv::IniFile ini(dir.write(u"QVNET.INI"_s, sample));
    // readIniValue turns Not Used into empty, and Unused's stored 'Not Used yet' also reads as
    // empty.
    const IniCase cases[] = {
        {u"MAIN"_s, u"MISSING"_s, QString()},     {u"NOSECTION"_s, u"KEY"_s, QString()},
        {u"MAIN"_s, u"EMPTY"_s, QString()},       {u"MAIN"_s, u"UNUSED"_s, QString()},
        {u"MAIN"_s, u"PADDED"_s, u"two words"_s}, {u"MAIN"_s, u"LASTUSER"_s, u"QV000012.DIR"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::test::valueOf(qv::readIniValue(ini, c.section, c.key)), c.value) << c.key.toStdString();
    EXPECT_EQ(qv::test::valueOf(qv::readIniValue(qv::IniFile(dir.path(u"none.ini"_s)), u"MAIN"_s, u"NETDIR"_s)), QString());
}

TEST(IniFile, WriteKeepsEveryOtherLineByteForByte)
{
    // The comment line ends in a lone LF, the Unknown line in a lone CR, and the last line has no
    // end, so each case shows that untouched line ends survive.
    const QByteArray original = "; comment \xE9\n"
                                "[Main]\r\n"
                                "  Unknown = kept  \r"
                                "NetDir=old\r\n"
                                "\r\n"
                                "[Other]\r\n"
                                "NetDir=other";
    // Replacing keeps the line's place and its CRLF and writes the euro sign as byte 0x80.
    // Appending goes after the section's last key and before its blank line. A last line with no
    // end gets a CRLF before the new line, and an unknown section goes at the end.
    const struct
    {
        const char* name;
        QString section, key, value;
        QByteArray result;
    } cases[] = {
        {"replace in place", u"MAIN"_s, u"NETDIR"_s, u"F:\\NEW\\ \u20AC"_s,
         "; comment \xE9\n[Main]\r\n  Unknown = kept  \rNetDir=F:\\NEW\\ "
         "\x80\r\n\r\n[Other]\r\nNetDir=other"},
        {"append to its section", u"main"_s, u"LASTUSER"_s, u"QV000001.DIR"_s,
         "; comment \xE9\n[Main]\r\n  Unknown = kept  \rNetDir=old\r\nLASTUSER=QV000001.DIR\r\n\r\n"
         "[Other]\r\nNetDir=other"},
        {"append to the last section", u"OTHER"_s, u"New"_s, u""_s,
         "; comment \xE9\n[Main]\r\n  Unknown = kept  "
         "\rNetDir=old\r\n\r\n[Other]\r\nNetDir=other\r\nNew=\r\n"},
        {"append a section", u"FLAGS"_s, u"LANGLOC"_s, u"x"_s,
         "; comment \xE9\n[Main]\r\n  Unknown = kept  \rNetDir=old\r\n\r\n[Other]\r\nNetDir=other\r\n"
         "[FLAGS]\r\nLANGLOC=x\r\n"},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        const qv::IniFile ini(dir.write(u"QVNET.INI"_s, original));
        const qv::Status written = ini.write(c.section, c.key, c.value);
        ASSERT_TRUE(written.ok()) << c.name << ": " << written.error().toStdString();
        EXPECT_EQ(dir.read(u"QVNET.INI"_s), c.result) << c.name;
        EXPECT_EQ(qv::test::valueOf(ini.read(c.section, c.key)), c.value) << c.name;
    }
}

TEST(IniFile, WriteCreatesAMissingFile)
{
    TempFolder dir;
    const qv::IniFile ini(dir.path(u"LAST.INI"_s));
    ASSERT_TRUE(ini.write(u"MAIN"_s, u"LEVELS"_s, u"5"_s).ok());
    ASSERT_TRUE(ini.write(u"MOUSE"_s, u"SPEED"_s, u"2"_s).ok());
    // The first write creates the file. The third lands in the existing [MAIN] before [MOUSE]
    // rather than in a second [MAIN].
    ASSERT_TRUE(ini.write(u"MAIN"_s, u"TIMECOLOR"_s, u"3"_s).ok());
    EXPECT_EQ(dir.read(u"LAST.INI"_s),
              QByteArray("[MAIN]\r\nLEVELS=5\r\nTIMECOLOR=3\r\n[MOUSE]\r\nSPEED=2\r\n"));
}

TEST(IniFile, RefusedWritesLeaveTheFileAlone)
{
    TempFolder dir;
    const QByteArray original = "[MAIN]\r\nNETDIR=old\r\n";
    const qv::IniFile ini(dir.write(u"QVNET.INI"_s, original));
    // A line break in a value, key or section would add lines of its own, as the [EVIL] header
    // shows. An empty key has no name a read could find.
    const IniCase cases[] = {
        {u"MAIN"_s, u"NETDIR"_s, u"a\r\n[EVIL]"_s},
        {u"MAIN"_s, u"NETDIR"_s, u"a\nb"_s},
        {u"MAIN"_s, u"NETDIR"_s, u"a\rb"_s},
        {u"MAIN"_s, u"NET\nDIR"_s, u"x"_s},
        {u"MA]\r\nIN"_s, u"NETDIR"_s, u"x"_s},
        {u"MAIN"_s, u""_s, u"x"_s},
        // Names that no read finds again, so that every repeat would add another line.
        {u"MAIN"_s, u" NETDIR"_s, u"x"_s},
        {u"MAIN"_s, u"NETDIR "_s, u"x"_s},
        {u"MAIN"_s, u"NET=DIR"_s, u"x"_s},
        {u"MAIN"_s, u";NETDIR"_s, u"x"_s},
        {u"MAIN"_s, u"[NETDIR"_s, u"x"_s},
        {u" MAIN"_s, u"NETDIR"_s, u"x"_s},
        {u"MAIN\t"_s, u"NETDIR"_s, u"x"_s},
        {u"MA]IN"_s, u"NETDIR"_s, u"x"_s},
    };
    // Each bad entry is refused alone and also inside a batch after a good one, and the file stays
    // byte for byte as it was.
    for (const auto& c : cases) {
        EXPECT_FALSE(ini.write(c.section, c.key, c.value).ok())
            << c.section.toStdString() << " / " << c.key.toStdString() << " / " << c.value.toStdString();
        EXPECT_FALSE(ini.writeAll({{u"MAIN"_s, u"NETDIR"_s, u"new"_s}, {c.section, c.key, c.value}}).ok());
    }
    EXPECT_EQ(dir.read(u"QVNET.INI"_s), original);
    // A character the file has no byte for is refused, named with its key.
    for (const auto& [section, key, value] :
         {std::tuple{u"MAIN"_s, u"TITLE"_s, u"Raport \u0141\u00f3d\u017a"_s},
          std::tuple{u"MAIN"_s, u"\u0394\u03bf\u03ba"_s, u"x"_s}, std::tuple{u"\u0141"_s, u"KEY"_s, u"x"_s}}) {
        // The refusal names the key and the character by its U+ code, for text that has no byte in
        // the file's encoding.
        const qv::Status refused = ini.write(section, key, value);
        ASSERT_FALSE(refused.ok());
        EXPECT_TRUE(refused.error().contains(key)) << refused.error().toStdString();
        EXPECT_TRUE(refused.error().contains(u"(U+"_s)) << refused.error().toStdString();
    }
    EXPECT_EQ(dir.read(u"QVNET.INI"_s), original);
    // Names that look odd but are found again stay writable.
    for (const auto& [section, key] : {std::pair{u"MA[IN"_s, u"NET]DIR"_s}, {u"MAIN"_s, u"NET;DIR"_s}}) {
        ASSERT_TRUE(ini.write(section, key, u"v"_s).ok()) << key.toStdString();
        ASSERT_TRUE(ini.write(section, key, u"w"_s).ok()) << key.toStdString();
        EXPECT_EQ(qv::test::valueOf(ini.read(section, key)), u"w"_s) << key.toStdString();
    }
    // The new key goes to the end of [MAIN], the last section, and the new section follows, with
    // one line each.
    EXPECT_EQ(dir.read(u"QVNET.INI"_s), original + "NET;DIR=w\r\n[MA[IN]\r\nNET]DIR=w\r\n");
}

TEST(IniFile, WriteThatCannotReachTheFileFails)
{
    TempFolder dir;
    // A folder at the file's name makes the write fail, with a message that names the path; a path
    // under a missing folder fails too.
    dir.mkdir(u"QVNET.INI"_s);
    const qv::Status toFolder = qv::IniFile(dir.path(u"QVNET.INI"_s)).write(u"MAIN"_s, u"K"_s, u"v"_s);
    EXPECT_FALSE(toFolder.ok());
    EXPECT_TRUE(toFolder.error().contains(dir.path(u"QVNET.INI"_s))) << toFolder.error().toStdString();
    EXPECT_FALSE(qv::IniFile(dir.path(u"gone/QVNET.INI"_s)).write(u"MAIN"_s, u"K"_s, u"v"_s).ok());
}

TEST(IniFile, WriteToAReadOnlyFileFails)
{
    TempFolder dir;
    const QString path = dir.write(u"QVNET.INI"_s, "[MAIN]\r\n");
    // Only the owner's read bit is left, so opening for write fails and the content stays as it
    // was.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    EXPECT_FALSE(qv::IniFile(path).write(u"MAIN"_s, u"K"_s, u"v"_s).ok());
    EXPECT_EQ(dir.read(u"QVNET.INI"_s), QByteArray("[MAIN]\r\n"));
}

TEST(IniFile, ABatchWritesWhatTheSameSingleWritesWould)
{
    // Each batch ends as the file the same writes one by one leave: later entries see what
    // earlier ones appended or replaced. (A name the code page cannot hold is refused.)
    const QList<qv::IniEntry> entries{
        {u"MAIN"_s, u"NETDIR"_s, u"F:\\NEW\\ \u20AC"_s},
        {u"main"_s, u"LASTUSER"_s, u"QV000001.DIR"_s},
        {u"MOUSE"_s, u"WORK"_s, u"40"_s},
        {u"NEWSECTION"_s, u"K1"_s, u""_s},
        {u"NewSection"_s, u"K2"_s, u"two"_s},
        {u"Main"_s, u"netdir"_s, u"again"_s},
        {u"MAIN"_s, u"B"_s, u"b"_s},
        {u"OTHER"_s, u"X"_s, u"\u00E9"_s},
    };
    const struct
    {
        const char* name;
        std::optional<QByteArray> original; // nullopt: no file yet
    } cases[] = {
        {"comments and unknown keys", QByteArray("; head \xE9\r\n[Main]\r\n; NETDIR=commented\r\n"
                                                 "  Unknown = kept  \r\nNetDir=old\r\n\r\n[Other]\r\nx=1")},
        {"duplicate sections", QByteArray("[MAIN]\r\nA=1\r\n\r\n[main]\r\nB=2\r\nNETDIR=second\r\n"
                                          "[MOUSE]\r\nWORK=3\r\n[MAIN]\r\nC=4\r\n")},
        {"missing sections, LF ends", QByteArray("[FLAGS]\nLANGLOC=C:\\LANG\\\n")},
        {"CR ends, no last line end", QByteArray("[MAIN]\rA=1\r\r[MOUSE]\rREST=2\rWORK=3")},
        {"empty file", QByteArray()},
        {"no file", std::nullopt},
    };
    // Both files start from the same bytes, or both are absent. The batch must leave exactly the
    // bytes the single writes leave, line ends and comments included.
    for (const auto& c : cases) {
        TempFolder dir;
        if (c.original) {
            dir.write(u"BATCH.INI"_s, *c.original);
            dir.write(u"SINGLE.INI"_s, *c.original);
        }
        const qv::Status batch = qv::IniFile(dir.path(u"BATCH.INI"_s)).writeAll(entries);
        ASSERT_TRUE(batch.ok()) << c.name << ": " << batch.error().toStdString();
        const qv::IniFile single(dir.path(u"SINGLE.INI"_s));
        for (const qv::IniEntry& e : entries)
            ASSERT_TRUE(single.write(e.section, e.key, e.value).ok()) << c.name;
        EXPECT_EQ(dir.read(u"BATCH.INI"_s), dir.read(u"SINGLE.INI"_s)) << c.name;
    }

    TempFolder dir;
    // From no file, NEWSECTION and NewSection form one section under the first spelling, NETDIR
    // ends as the later 'again', and é is written as one byte.
    ASSERT_TRUE(qv::IniFile(dir.path(u"NEW.INI"_s)).writeAll(entries).ok());
    EXPECT_EQ(dir.read(u"NEW.INI"_s), QByteArray("[MAIN]\r\nNETDIR=again\r\nLASTUSER=QV000001.DIR\r\nB=b\r\n"
                                                 "[MOUSE]\r\nWORK=40\r\n"
                                                 "[NEWSECTION]\r\nK1=\r\nK2=two\r\n[OTHER]\r\nX=\xE9\r\n"));
}

TEST(IniFile, AFailedBatchLeavesTheFileAsItWas)
{
    const QByteArray original = "; kept\r\n[MAIN]\r\nNETDIR=old\r\n";
    const QList<qv::IniEntry> good{{u"MAIN"_s, u"NETDIR"_s, u"new"_s}, {u"MOUSE"_s, u"WORK"_s, u"40"_s}};
    // The bad entry sits after the good ones in the first two cases and before them in the third,
    // so the whole batch is checked before any byte is written.
    const struct
    {
        const char* name;
        QList<qv::IniEntry> entries;
        bool readOnly;
        QString named; // what the failure must name besides the file
    } cases[] = {
        {"line break in a later value",
         good + QList<qv::IniEntry>{{u"MAIN"_s, u"LASTUSER"_s, u"x\r\n[EVIL]"_s},
                                    {u"MAIN"_s, u"LOG"_s, u"YES"_s}},
         false, u"[MAIN] LASTUSER"_s},
        {"empty key name", good + QList<qv::IniEntry>{{u"SOUNDS"_s, u" "_s, u"x"_s}}, false, u"[SOUNDS]"_s},
        {"line break in a section", QList<qv::IniEntry>{{u"MA\nIN"_s, u"K"_s, u"v"_s}} + good, false, u"K"_s},
        {"read-only file", good, true, u"read-only"_s},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        const QString path = dir.write(u"QVNET.INI"_s, original);
        if (c.readOnly)
            QFile::setPermissions(path, QFileDevice::ReadOwner);
        const qv::Status written = qv::IniFile(path).writeAll(c.entries);
        ASSERT_FALSE(written.ok()) << c.name;
        // The failure names the file and the entry at fault: section and key for a bad value, the
        // section for a blank key, the key for a bad section.
        EXPECT_TRUE(written.error().contains(path)) << c.name << ": " << written.error().toStdString();
        EXPECT_TRUE(written.error().contains(c.named)) << c.name << ": " << written.error().toStdString();
        EXPECT_EQ(dir.read(u"QVNET.INI"_s), original) << c.name;
    }

    // Nothing to write, or a refused entry, makes no file.
    TempFolder dir;
    EXPECT_TRUE(qv::IniFile(dir.path(u"NONE.INI"_s)).writeAll({}).ok());
    EXPECT_FALSE(qv::IniFile(dir.path(u"NONE.INI"_s)).writeAll({{u"MAIN"_s, u"K"_s, u"a\rb"_s}}).ok());
    EXPECT_FALSE(QFileInfo::exists(dir.path(u"NONE.INI"_s)));
}

TEST(IniFile, ReadsAWholeSectionWithTheProfileRules)
{
    TempFolder dir;
    const qv::IniFile ini(dir.write(u"QVNET.INI"_s, sample));
    // Entries come in file order, with each key's first spelling and first value.
    const auto section = ini.readSection(u"MAIN"_s);
    ASSERT_TRUE(section.ok()) << section.error().toStdString();
    QStringList read;
    for (const qv::IniEntry& entry : *section)
        read << entry.key + u'=' + entry.value;
    // The first of two keys wins, values are trimmed, and the second [main] is never reached.
    EXPECT_EQ(read, (QStringList{u"NetDir=F:\\QV\\"_s, u"LASTUSER=QV000012.DIR"_s, u"Empty="_s, u"Blank="_s,
                                 u"Padded=two words"_s, u"Unused=Not Used yet"_s, u"Money=\u20AC\u00E9"_s}));

    // Unlike read, readSection refuses a missing section or file rather than returning it as
    // empty.
    EXPECT_FALSE(ini.readSection(u"Missing"_s).ok());
    EXPECT_FALSE(qv::IniFile(dir.path(u"none.ini"_s)).readSection(u"Main"_s).ok());

    // Many keys, some repeated in other letters: each is read once, with its first value.
    QByteArray many = "[Main]\r\n";
    // Three thousand keys are followed by two repeats in other letters. The count stays 3000 and
    // index 7 keeps '7', so repeats are dropped and order is kept.
    for (int i = 0; i < 3000; ++i)
        many += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    many += "KEY7=again\r\nkey2999=again\r\n";
    const auto big = qv::IniFile(dir.write(u"big.ini"_s, many)).readSection(u"main"_s);
    ASSERT_TRUE(big.ok());
    ASSERT_EQ(big->size(), 3000);
    EXPECT_EQ(big->at(7).value, u"7"_s);
    EXPECT_EQ(big->at(2999).key, u"Key2999"_s);
    EXPECT_EQ(big->at(2999).value, u"2999"_s);
}

namespace {

// The profile rules read the plain way: every line of the decoded text trimmed and looked at.
// visitSection passes over lines that hold neither '[' nor '=' and decodes the others one by one;
// it must give what this gives.
std::optional<QStringList> plainSection(const QByteArray& bytes, const QString& section)
{
    // This stays nullopt until the header is seen, so a file without the section differs from one
    // whose section is empty.
    std::optional<QStringList> keys;
    for (const QString& text : qv::textLines(bytes)) {
        const QString line = text.trimmed();
        // Once the section is open, any header ends it, even one of the same name, so only the
        // first [Main] counts.
        if (line.startsWith(u'[')) {
            if (keys)
                break;
            const qsizetype close = line.indexOf(u']');
            // The name runs from after '[' to the first ']', or to the end of the line when no ']'
            // closes it, and is then trimmed, so '[Main]x]' names Main.
            if (line.mid(1, close < 0 ? -1 : close - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0)
                keys.emplace();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Lines before the header, lines without '=', and comments are skipped. 'K==two' gives key
        // K and value '=two'.
        if (!keys || equals < 0 || line.startsWith(u';'))
            continue;
        const QString key = line.left(equals).trimmed();
        if (!key.isEmpty())
            keys->append(key + u'|' + line.mid(equals + 1).trimmed().left(qv::IniFile::MaxValueLength));
    }
    return keys;
}

std::optional<QStringList> visitedSection(const QString& path, const QString& section)
{
    QStringList keys;
    const qv::Status visited = qv::IniFile(path).visitSection(
        section, [&](QStringView key, QStringView value) { keys.append(key.toString() + u'|' + value.toString()); });
    // A failed visit maps to nullopt, which must line up with plainSection finding no header.
    if (!visited)
        return std::nullopt;
    return keys;
}

// The edges of the skipping and of the line-by-line decoding: every kind of line end, lone and in
// runs, a header or key on the first or last line with or without its line end, '[' and '=' inside
// values and comments, blanks that only the decoded text shows (0xA0 is a no-break space, 0x85 an
// ellipsis, no blank), and values longer than the profile rules read; then random files of the
// bytes that matter, in every order the cases might have missed.
QList<QByteArray> iniEdgeFiles()
{
    // Runs of 5000 line ends or '=' characters and lines of 3000 bytes make the skipped stretches
    // long.
    QList<QByteArray> files{
        "",
        "[Main]",
        "[Main]\r\nK=v",
        "\n\r\r\n\n[Main]\rA=1\nB=2\r\nC=3\n\rD=4",
        "  \t[ main ]  \r\n  Key  =  value  \r\n",
        "[Other]\r\nK=other\r\n[Main]\r\nK=main\r\n[Main]\r\nK=again\r\n",
        "K=before\r\n[Main]\r\n;K=comment\r\n ; L=comment\r\nM=[not a header]\r\n[Next]\r\nN=1",
        "[Main\r\nK=no closing bracket\r\n",
        "[Main]x]\r\nK=1\r\n[Main]\r\nK=2",
        "[Main]\r\n=no key\r\n  =  \r\nK==two\r\nL=a=b\r\n",
        "[Main]\r\n\xA0Key\xA0=\xA0value\xA0\r\n\x85K=\x85v\x85\r\n\x80=\xE9\r\n",
        "\xA0[Main]\r\nK=v\r\n",
        "[Main]\r\nLong=" + QByteArray(300, 'x') + "\r\nAfter=1",
        "[Main]\r\nLong=" + QByteArray(300, '\xE9') + "\r\n",
        QByteArray(5000, '\n') + "[MAIN]\r\nLASTUSER=QV000001.DIR\r\n",
        "[Main]\r\n" + QByteArray(5000, '\r') + "K=1" + QByteArray(5000, '=') + "\r\n",
        "[Main]\r\nK=1\r\n" + QByteArray(3000, 'z') + "[Later]\r\nL=2",
        "[Main]\r\n\n\r" + QByteArray(3000, 'x') + "=v\r\n\r" + QByteArray(3000, ' ') + "[Later]\nL=2",
        "[Later]\r\nL=first\r\n[Main]\r\nK=1\r\nk=2\r\nA=a\r\n[later]\r\nL=again\r\nN=n\r\n[Next]\r\nN=1",
        sample,
    };
    const char alphabet[] = {'[', ']', '=', ';', '\r', '\n', ' ', '\t', 'K', 'M', 'a', 'i', 'n', '\xA0', '\x85', '\xE9'};
    // The fixed seed makes the 300 random files the same on every run.
    QRandomGenerator random(34);
    for (int i = 0; i < 300; ++i) {
        QByteArray bytes;
        const int length = random.bounded(60);
        for (int j = 0; j < length; ++j)
            bytes += alphabet[random.bounded(int(sizeof alphabet))];
        // About half the files get a [Main] header at a random place, so the section is often
        // present and its keys get compared.
        if (random.bounded(2))
            bytes.insert(random.bounded(int(bytes.size()) + 1), "\r\n[Main]\r\n");
        files << bytes;
    }
    return files;
}

} // namespace

TEST(IniFile, VisitingASectionReadsAsEveryLineReadPlainly)
{
    TempFolder dir;
    int n = 0;
    for (const QByteArray& bytes : iniEdgeFiles()) {
        const QString path = dir.write(u"case%1.ini"_s.arg(n++), bytes);
        EXPECT_EQ(visitedSection(path, u"Main"_s), plainSection(bytes, u"Main"_s)) << bytes.toStdString();
    }
}

// Many keys read in one pass give what a read of each key gives: the first section of a name, the
// first of a key, names without regard to case, values trimmed and cut as read() cuts them, and
// nothing for a key or section the file lacks.
TEST(IniFile, ManyKeysReadInOnePassAsEachReadReadsThem)
{
    TempFolder dir;
    // The keys mix letter cases, repeat key names across sections, and include sections and keys
    // that no file has.
    const QList<qv::IniKey> keys{
        {u"Main"_s, u"K"_s},      {u"MAIN"_s, u"a"_s},       {u"main"_s, u"Long"_s}, {u"Main"_s, u"After"_s},
        {u"Later"_s, u"L"_s},     {u"Later"_s, u"N"_s},      {u"Next"_s, u"N"_s},    {u"Main"_s, u"Key"_s},
        {u"Main"_s, u"NetDir"_s}, {u"FLAGS"_s, u"LANGLOC"_s}, {u"Main"_s, u"LANGUAGE"_s},
        {u"Main"_s, u"Money"_s},  {u"Other"_s, u"K"_s},      {u"Missing"_s, u"K"_s}, {u"Main"_s, u"Missing"_s},
        {u"Main"_s, u"k"_s},      {u"Main"_s, u"Blank"_s},   {u"Main"_s, u"L"_s},
    };
    const QString missing = u"<missing>"_s;
    int n = 0;
    for (const QByteArray& bytes : iniEdgeFiles()) {
        const QString path = dir.write(u"case%1.ini"_s.arg(n++), bytes);
        const qv::IniFile file(path);
        // iniValuesIn reads from the bytes in memory and gives one answer per key in the same
        // order. A nullopt must match read falling back to the default.
        const QList<std::optional<QString>> values = qv::iniValuesIn(bytes, keys);
        ASSERT_EQ(values.size(), keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString read = qv::test::valueOf(file.read(keys[i].section, keys[i].key, missing));
            EXPECT_EQ(values[i].value_or(missing), read)
                << "[" << keys[i].section.toStdString() << "] " << keys[i].key.toStdString() << " in "
                << bytes.toStdString();
        }
    }
}

TEST(IniFile, ReplacingASectionKeepsTheOthersByteForByte)
{
    TempFolder dir;
    const qv::IniFile ini(dir.write(u"graph.gsp"_s,
                                    "; kept\r\n[Other]\nA=1\n[Main]\r\nOld=1\r\nStale=2\r\n\r\n"
                                    "[Last]\rB=2"));
    // Entries carry an empty section because the section is given once as the argument. The old
    // keys vanish, the blank line before [Last] stays, and the quoted value is written as it
    // stands.
    ASSERT_TRUE(ini.replaceSection(u"main"_s, {{{}, u"New"_s, u"3"_s}, {{}, u"Text"_s, u"\" a b\""_s}}).ok());
    EXPECT_EQ(dir.read(u"graph.gsp"_s),
              QByteArray("; kept\r\n[Other]\nA=1\n[Main]\r\nNew=3\r\nText=\" a b\"\r\n\r\n[Last]\rB=2"));

    // A missing section is appended, after a last line that had no line end.
    ASSERT_TRUE(ini.replaceSection(u"Added"_s, {{{}, u"K"_s, u"v"_s}}).ok());
    EXPECT_TRUE(dir.read(u"graph.gsp"_s).endsWith("[Last]\rB=2\r\n[Added]\r\nK=v\r\n"));

    // A new file holds the section alone; a line break in a value is refused before anything is written.
    const qv::IniFile fresh(dir.path(u"new.gsp"_s));
    ASSERT_TRUE(fresh.replaceSection(u"Main"_s, {{{}, u"Type"_s, u"6"_s}}).ok());
    EXPECT_EQ(dir.read(u"new.gsp"_s), QByteArray("[Main]\r\nType=6\r\n"));
    EXPECT_FALSE(fresh.replaceSection(u"Main"_s, {{{}, u"Title"_s, u"two\nlines"_s}}).ok());
    EXPECT_EQ(dir.read(u"new.gsp"_s), QByteArray("[Main]\r\nType=6\r\n"));
}

TEST(IniFolder, InipathFirstLineElseTheFallback)
{
    TempFolder dir;
    const QString program = dir.mkdir(u"prog"_s) + u'/';
    // A refusal from iniFolder is turned into text so that one comparison covers both outcomes.
    const auto folderOf = [&program](const QString& fallback) {
        const qv::Expected<QString> folder = qv::iniFolder(program, fallback);
        return folder ? *folder : u"refused: "_s + folder.error();
    };
    // Without IniPath.txt in the program folder, the fallback comes back as given, even when it is
    // empty.
    EXPECT_EQ(folderOf(u"/fallback/"_s), u"/fallback/"_s);
    EXPECT_EQ(folderOf(QString()), QString());
    // Only the first line counts. Leading blanks stay, a missing trailing '/' is added, and an
    // empty first line gives an empty folder, not the fallback.
    const struct
    {
        QByteArray contents;
        QString folder;
    } cases[] = {
        {"F:\\QV\\\r\nsecond line\r\n", u"F:\\QV\\"_s},
        {"  /srv/qv/\n", u"  /srv/qv/"_s},
        {"/srv/qv", u"/srv/qv/"_s},
        {"\r\n", QString()},
        {"", QString()},
    };
    for (const auto& c : cases) {
        dir.write(u"prog/IniPath.txt"_s, c.contents);
        EXPECT_EQ(folderOf(u"/fallback/"_s), c.folder) << c.contents.toStdString();
    }
}

TEST(IniFolder, BareNamesLieInTheConfigurationFolder)
{
    TempFolder dir;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // The configuration home points at the temporary folder, so the default folder falls inside
    // it.
    qputenv("XDG_CONFIG_HOME", dir.root().toUtf8());
    EXPECT_EQ(qv::defaultIniFolder(), dir.root() + u"Quorvane/"_s);
    EXPECT_EQ(qv::iniFilePath(QString(), u"QVNET.INI"_s), dir.root() + u"Quorvane/QVNET.INI"_s);
    // A given folder has its backslashes turned into '/' before the name is joined.
    EXPECT_EQ(qv::iniFilePath(u"F:\\QV\\"_s, u"QVNET.INI"_s), u"F:/QV/QVNET.INI"_s);
    EXPECT_EQ(qv::qvnetIniPath(QString()), dir.root() + u"Quorvane/QVNET.INI"_s);
    EXPECT_EQ(qv::qvnetIniPath(u"F:\\QV\\"_s), u"F:/QV/QVNET.INI"_s);
    // The folder is made on the first write.
    const qv::IniFile bare(u"QVNET.INI"_s);
    // A bare file name resolves to the default folder, which does not exist yet, so the write must
    // create it.
    EXPECT_EQ(bare.path(), dir.root() + u"Quorvane/QVNET.INI"_s);
    EXPECT_TRUE(bare.write(u"MAIN"_s, u"NETDIR"_s, u"/srv/qv/"_s).ok());
    EXPECT_EQ(dir.read(u"Quorvane/QVNET.INI"_s), QByteArray("[MAIN]\r\nNETDIR=/srv/qv/\r\n"));
    // A relative configuration home is ignored, and .config under the home folder is used instead.
    qputenv("XDG_CONFIG_HOME", "relative/path");
    EXPECT_EQ(qv::defaultIniFolder(), QDir::homePath() + u"/.config/Quorvane/"_s);
    // The variable is put back as it was, or removed if it had been unset, so later tests see its
    // real value.
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}
