#pragma once

// What the window benchmarks share for their pictures: the option --screenshots DIR and the saving
// of one window's picture.
#include "tests/support/CommandLine.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdio>

namespace qv::bench {

// The option that names the folder of the pictures.
inline const Option ScreenshotsOption{QStringLiteral("--screenshots"), QStringLiteral("DIR"),
                                      QStringLiteral("also save pictures of the windows into DIR")};

// Saves the widget's picture as folder/name.png once pending events (layout, painting) have run.
inline void saveScreenshot(QWidget* widget, const QString& folder, const QString& name)
{
    QCoreApplication::processEvents();
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    widget->grab().save(path);
    std::printf("saved %s\n", qPrintable(path));
}

} // namespace qv::bench
