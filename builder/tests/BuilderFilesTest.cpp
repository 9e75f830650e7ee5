/*
 * Checks the builder's small text files as BuilderFiles reads and writes them: the job settings,
 * the update stamp, the key code limit and the network list, and how LocalFolder rewrites stored
 * folder paths. Each test works inside the fixture's own temporary directory. It writes exact
 * bytes with writeBytes and compares with readBytes, so the on-disk format (CRLF lines, quoted
 * texts) is pinned byte for byte. A file that is missing or whose content cannot be used reads as
 * an empty optional, "(none)" or the default limit. Only a list whose record is cut short comes
 * back as a failure.
 */
#include "BuilderFiles.h"
#include "tests/support/ReadValue.h"

#include "BuilderFixture.h"
#include "common/Dates.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;

namespace {

class BuilderFilesTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(BuilderFilesTest, JobSettingsAreWrittenLineByLineAndReadBack)
{
    JobSettings settings;
    settings.universe = 1;
    settings.startText = u"5"_s;
    settings.endText = u"12, east"_s;
    // With fresh set to 0, the expected bytes still carry 1 in the fourth line, and the read-back
    // gives 1.
    settings.fresh = 0; // never written: the next start updates
    settings.updateMaster = false;
    ASSERT_TRUE(WriteJobSettings(path(JobSettingsFileName), settings).ok());
    // The fields come in order: format 2, universe 1, the two range texts quoted on one line (the
    // comma of "12, east" kept inside the quotes), then fresh and updateMaster as 1 and 0.
    EXPECT_EQ(readBytes(path(JobSettingsFileName)), QByteArray("2\r\n1\r\n\"5\",\"12, east\"\r\n1\r\n0\r\n"));

    const auto settingsRead = ReadJobSettings(path(JobSettingsFileName));
    // The result nests an optional in an Expected: ok means the file could be read, and has_value
    // means its content was used.
    ASSERT_TRUE(settingsRead.ok() && settingsRead->has_value()) << settingsRead.error().toStdString();
    const std::optional<JobSettings>& read = *settingsRead;
    EXPECT_EQ(read->universe, 1);
    EXPECT_EQ(read->startText, u"5"_s);
    EXPECT_EQ(read->endText, u"12, east"_s);
    EXPECT_EQ(read->fresh, 1);
    EXPECT_FALSE(read->updateMaster);
}

// A settings file that the disk cannot take (here past a file size limit, as on a full disk)
// leaves the old one byte for byte, and the failure names the file and the system's reason.
TEST_F(BuilderFilesTest, JobSettingsThatDoNotFitLeaveTheOldFile)
{
    const QByteArray before("2\r\n0\r\n\"\",\"\"\r\n1\r\n1\r\n");
    writeBytes(path(JobSettingsFileName), before);
    JobSettings settings;
    settings.universe = 1;
    settings.startText = u"1"_s;
    settings.endText = u"200"_s;

    // The limit is the old file's length, and the new content is four bytes longer, so it cannot
    // be written in full. The lambda turns the Status into one string so the outcome can be
    // compared whole.
    const QString said = qv::test::runWithFileSizeLimit(rlim_t(before.size()), [&] {
        const qv::Status written = WriteJobSettings(path(JobSettingsFileName), settings);
        return written ? u"written"_s : written.error();
    });
    EXPECT_EQ(said, u"Cannot write "_s + path(JobSettingsFileName) + u": File too large"_s);
    EXPECT_EQ(readBytes(path(JobSettingsFileName)), before);
    // Only the settings file is left, hidden files included, so the failed write leaves no
    // temporary copy behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{JobSettingsFileName});
}

TEST_F(BuilderFilesTest, JobSettingsThatCannotBeUsedLeaveTheDefaults)
{
    // used tells whether the file's content is taken; universe is compared only when it is.
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool used;
        int universe;
    };
    // A wrong format number or a file that ends early makes the whole file unused. An option index
    // outside its group still uses the file but puts universe back to 0, while index 2, multiple
    // networks, is kept.
    const QList<Case> cases = {
        {"format other than 2", "1\r\n1\r\n\"1\",\"2\"\r\n1\r\n0\r\n", false, 0},
        {"ends before its last value", "2\r\n1\r\n\"1\",\"2\"\r\n", false, 0},
        {"option index outside its group", "2\r\n7\r\n\"\",\"\"\r\n1\r\n1\r\n", true, 0},
        {"multiple networks", "2\r\n2\r\n\"\",\"\"\r\n1\r\n1\r\n", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path(JobSettingsFileName), c.bytes);
        const auto settingsRead = ReadJobSettings(path(JobSettingsFileName));
        ASSERT_TRUE(settingsRead.ok()) << settingsRead.error().toStdString();
        const std::optional<JobSettings>& read = *settingsRead;
        ASSERT_EQ(read.has_value(), c.used);
        if (read) {
            EXPECT_EQ(read->universe, c.universe);
        }
    }
    // A missing settings file is not an error: it reads as ok with no settings.
    const auto missing = ReadJobSettings(path(u"missing.SET"_s));
    EXPECT_TRUE(missing.ok() && !missing->has_value());
}

TEST_F(BuilderFilesTest, TheTimeStampIsOneQuotedTextAndReadsBackWithoutQuotes)
{
    // A fixed moment keeps the expected text reproducible. qv::formatGeneralDate decides how the
    // date looks, so the expectation is built with it instead of being spelt out.
    const QDateTime moment(QDate(2026, 3, 4), QTime(17, 5, 9));
    ASSERT_TRUE(WriteUpdatedStamp(path(UpdatedStampFileName), moment).ok());
    const QString expected = u"        DB Updated Last: "_s + qv::formatGeneralDate(moment);
    // The stamp file holds one quoted line ending in CRLF, compared as Latin-1 bytes; the value
    // read back drops the quotes.
    EXPECT_EQ(readBytes(path(UpdatedStampFileName)), u"\"%1\"\r\n"_s.arg(expected).toLatin1());
    EXPECT_EQ(qv::test::valueOf(ReadUpdatedStamp(path(UpdatedStampFileName))), expected);
    // A missing stamp file reads as the text "(none)", not as a failure.
    EXPECT_EQ(qv::test::valueOf(ReadUpdatedStamp(path(u"missing.DAT"_s))), u"(none)"_s);
}

TEST_F(BuilderFilesTest, KeyCodeLimit)
{
    struct Case
    {
        const char* name;
        std::optional<QByteArray> bytes;
        int limit;
    };
    // 260 is what a missing file or a number beyond 16 bits (70000 exceeds 65535) gives. Otherwise
    // the first comma-separated value, leading blanks ignored, is the limit.
    const QList<Case> cases = {
        {"missing file", std::nullopt, 260},
        {"a number", "300\r\n", 300},
        {"first value of several", " 120, 9\r\n", 120},
        {"beyond 16 bits", "70000\r\n", 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed before every case, so a case without bytes sees no file left by the
        // one before.
        QFile::remove(path(KeyLimitFileName));
        if (c.bytes)
            writeBytes(path(KeyLimitFileName), *c.bytes);
        const qv::Expected<int> limit = ReadKeyCodeLimit(path(KeyLimitFileName));
        ASSERT_TRUE(limit.ok()) << limit.error().toStdString();
        EXPECT_EQ(*limit, c.limit);
    }
}

TEST_F(BuilderFilesTest, NetworkListRecordsInFileOrder)
{
    // The first record is fully quoted, so its group name can hold a comma. The second is unquoted
    // and runs over two lines, yet it still gives three values, " CD" with its blank dropped.
    writeBytes(path(NetworkListFileName), "\"N:\\NET1\\\",\"AB\",\"Sales, East\"\r\n"
                                          "/srv/net2/, CD\r\nSupport\r\n");
    const auto read = ReadNetworkList(path(NetworkListFileName));
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    ASSERT_TRUE(read.value());
    const QList<NetworkEntry>& list = *read.value();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].folder, u"N:\\NET1\\"_s);
    EXPECT_EQ(list[0].idPrefix, u"AB"_s);
    EXPECT_EQ(list[0].groupName, u"Sales, East"_s);
    EXPECT_EQ(list[1].folder, u"/srv/net2/"_s);
    EXPECT_EQ(list[1].idPrefix, u"CD"_s);
    EXPECT_EQ(list[1].groupName, u"Support"_s);

    // An empty file is a list with no entries, unlike a missing file below, which reads as no list
    // at all.
    writeBytes(path(NetworkListFileName), "");
    const auto empty = ReadNetworkList(path(NetworkListFileName));
    ASSERT_TRUE(empty.ok());
    ASSERT_TRUE(empty.value());
    EXPECT_TRUE(empty.value()->isEmpty());

    QFile::remove(path(NetworkListFileName));
    const auto none = ReadNetworkList(path(NetworkListFileName));
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value());

    // The second record stops after two values, so the read fails and its message names record 2.
    writeBytes(path(NetworkListFileName), "\"/a/\",\"AB\",\"One\"\r\n\"/b/\",\"CD\"\r\n");
    const auto cut = ReadNetworkList(path(NetworkListFileName));
    ASSERT_FALSE(cut.ok());
    EXPECT_TRUE(cut.error().contains(u"record 2"_s)) << cut.error().toStdString();
}

TEST(LocalFolder, StoredFoldersGetForwardSlashesAndOneTrailingSeparator)
{
    // Backslashes become forward slashes, including the two that open a share path; a path already
    // ending in a separator gets no second one, and an empty path stays empty.
    EXPECT_EQ(LocalFolder(u"\\\\srv\\qv\\net"_s), u"//srv/qv/net/"_s);
    EXPECT_EQ(LocalFolder(u"/srv/qv/"_s), u"/srv/qv/"_s);
    EXPECT_EQ(LocalFolder(QString()), QString());
}

} // namespace
