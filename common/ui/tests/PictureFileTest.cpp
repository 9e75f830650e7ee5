#include "common/ui/PictureFile.h"

#include "tests/support/FileBytes.h"
#include "tests/support/PipeDeadline.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// A logo is read without waiting and decoded from its bytes: a named pipe or a folder at its name
// is refused for what it is, a file that holds no picture gives none, and the name is found
// without regard to letter case.
TEST(PictureFile, APictureIsReadFromItsBytesAndAnythingElseIsNamed)
{
    QTemporaryDir dir;
    const QString logo = dir.filePath(u"Logo.Bmp"_s);
    QImage image(30, 12, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(logo, "BMP"));
    qv::test::writeBytes(dir.filePath(u"Broken.Gif"_s), "not a picture");
    qv::test::makePipe(dir.filePath(u"Pipe.Bmp"_s));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"Folder.Bmp"_s)));
    const qv::test::PipeDeadline deadline({dir.filePath(u"Pipe.Bmp"_s)});

    const struct
    {
        const char* name;
        QString path;
        QSize size;    // of the picture read; 0 x 0 for none
        QString error; // empty when the file is read
    } cases[] = {
        {"a picture", logo, {30, 12}, {}},
        {"a picture named in another letter case", dir.filePath(u"LOGO.BMP"_s), {30, 12}, {}},
        {"a file that holds no picture", dir.filePath(u"Broken.Gif"_s), {0, 0}, {}},
        {"a named pipe", dir.filePath(u"Pipe.Bmp"_s), {0, 0},
         u"Cannot read "_s + dir.filePath(u"Pipe.Bmp"_s) + u": it is a named pipe, not a file"_s},
        {"a folder", dir.filePath(u"Folder.Bmp"_s), {0, 0},
         u"Cannot read "_s + dir.filePath(u"Folder.Bmp"_s) + u": it is a folder"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qv::Expected<QImage> picture = qv::readPicture(c.path);
        EXPECT_EQ(picture.error().toStdString(), c.error.toStdString());
        if (picture) {
            EXPECT_EQ(picture->size(), c.size);
        }
        EXPECT_EQ(qv::pictureOrNone(c.path).size(), c.size);
    }
    EXPECT_FALSE(qv::readPicture(dir.filePath(u"Missing.Bmp"_s)));
}
