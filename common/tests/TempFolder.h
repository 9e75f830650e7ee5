/*
 * Gives file tests a temporary folder with helpers that write and read whole files by relative
 * path. The folder is removed when the object is destroyed.
 */
#pragma once

#include "tests/support/FileBytes.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A temporary folder with byte-exact file helpers, for the common layer's file tests.
class TempFolder
{
public:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    QString root() const { return m_dir.path() + QLatin1Char('/'); }

    QString write(const QString& relative, const QByteArray& bytes) const
    {
        return qv::test::writeBytes(path(relative), bytes);
    }

    QByteArray read(const QString& relative) const
    {
        // A missing file or a folder marks the test failed, yet the bytes are still read and
        // returned.
        EXPECT_TRUE(QFileInfo(path(relative)).isFile()) << relative.toStdString();
        return qv::test::readBytes(path(relative));
    }

    QString mkdir(const QString& relative) const
    {
        // This makes any missing parent folders as well, and returns the full path whether or not
        // they could be made.
        QDir().mkpath(path(relative));
        return path(relative);
    }

private:
    QTemporaryDir m_dir;
};
