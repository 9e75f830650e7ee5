#pragma once

// What the window benchmarks share for their pictures: the folder named by --screenshots and the
// saving of one window's picture.
#include <QCoreApplication>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdio>

namespace qv::bench {

// The folder after --screenshots, empty when none is given.
inline QString screenshotFolder(const QStringList& args)
{
    const qsizetype at = args.indexOf(QStringLiteral("--screenshots"));
    return at > 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

// Saves the widget's picture as folder/name.png once pending events (layout, painting) have run.
inline void saveScreenshot(QWidget* widget, const QString& folder, const QString& name)
{
    QCoreApplication::processEvents();
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    widget->grab().save(path);
    std::printf("saved %s\n", qPrintable(path));
}

} // namespace qv::bench
