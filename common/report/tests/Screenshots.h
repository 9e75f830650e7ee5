#pragma once

#include <QDir>
#include <QImage>
#include <QString>

namespace qv::test {

// Saves a picture for a person to look at when QV_SCREENSHOT_DIR names a folder; tests run
// without it as well.
inline void saveScreenshot(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace qv::test
