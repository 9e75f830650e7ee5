#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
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
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
        out.write(bytes);
        return file;
    }

    QByteArray read(const QString& relative) const
    {
        QFile in(path(relative));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << relative.toStdString();
        return in.readAll();
    }

    QString mkdir(const QString& relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }

private:
    QTemporaryDir m_dir;
};
