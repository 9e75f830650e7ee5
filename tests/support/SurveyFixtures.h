#pragma once

#include "common/Result.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace qv::test {

// One survey row as the survey program writes it; fields the analysis never reads are " ".
struct SurveyRow
{
    QString userName;
    QString date; // short date text
    QString time; // "hh:mm"
    QString total = QStringLiteral(" 0");
    QString task1Name = QStringLiteral(" ");
    QString task1Time = QStringLiteral(" ");
    QString task2Name = QStringLiteral(" ");
    QString task2Time = QStringLiteral(" ");
};

// Writes SURVEY.MDB at path (replacing it) with the rows in this order.
Status writeSurveyDatabase(const QString& path, const QList<SurveyRow>& rows);

// One assessment of the posture-scoring product.
struct PostureRow
{
    QString userId;
    QDateTime date;
    double score = 0;
};

// Writes a posture-score database (Vintrelo.MDB or ObserverVintrelo.MDB) at path (replacing it)
// with the rows in this order.
Status writePostureDatabase(const QString& path, const QList<PostureRow>& rows);

} // namespace qv::test
