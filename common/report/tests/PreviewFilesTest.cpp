/*
 * Checks the naming rules for report previews: isPreviewName accepts plain names and refuses empty
 * ones, path separators and any "..". samplesFilePath puts a name and extension into the Samples
 * folder under a network directory. It also picks an existing folder spelt in other letter case,
 * and accepts native separators with a trailing slash.
 */
#include "common/report/PreviewFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(PreviewFiles, PlainNamesOnly)
{
    EXPECT_TRUE(qv::isPreviewName(u"Weekly totals"_s));
    EXPECT_TRUE(qv::isPreviewName(u"v1.2"_s));
    EXPECT_FALSE(qv::isPreviewName(QString()));
    EXPECT_FALSE(qv::isPreviewName(u"a/b"_s));
    EXPECT_FALSE(qv::isPreviewName(u"a\\b"_s));
    EXPECT_FALSE(qv::isPreviewName(u".."_s));
    EXPECT_FALSE(qv::isPreviewName(u"x..y"_s));
}

TEST(PreviewFiles, LieInTheSamplesFolderFoundWithoutCase)
{
    EXPECT_EQ(qv::samplesFilePath(u"/srv/qv"_s, u"Week"_s, u".Rep"_s), u"/srv/qv/Samples/Week.Rep"_s);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"SAMPLES"_s));
    const QString netDir = QDir::toNativeSeparators(dir.path()) + u'/';
    EXPECT_EQ(qv::samplesFilePath(netDir, u"Week"_s, u".gsp"_s), dir.path() + u"/SAMPLES/Week.gsp"_s);
}

} // namespace
