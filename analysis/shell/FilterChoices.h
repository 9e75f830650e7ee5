#pragma once

#include <QStringList>

namespace pellaxis {

// The comparison operators of the additional analyses' filters, in list order.
inline const QStringList FilterOperators = {QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("="),
                                            QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};

// The discomfort analysis's filter types, in list order.
inline const QStringList DiscomfortFilterTypes = {
    QStringLiteral("at beginning of shift"), QStringLiteral("at middle of shift"),
    QStringLiteral("at end of shift"),       QStringLiteral("change over shift"),
    QStringLiteral("anytime in shift"),      QStringLiteral("never in shift")};

} // namespace pellaxis
