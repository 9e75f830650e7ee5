#pragma once

#include <QString>
#include <QStringList>

namespace pellaxis {

// How many of the logs and folders a reading passed over one notice names; the rest are counted.
inline constexpr int PassedOverNamed = 5;

// One notice of what a reading of users' logs passed over (a link at a log's name, what is no
// file, a log over its bound, a folder read for no user): heading, then the first reasons one a
// line, then "... and N more." for the others. Empty when there are no reasons.
QString passedOverNotice(const QString& heading, const QStringList& reasons);

} // namespace pellaxis
