#pragma once

#include "Database.h"
#include "Result.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace qv {

// The posture-scoring product's two databases, in the folder Vintrelo beside NETDIR.
inline const QString PostureSubjectsFileName = QStringLiteral("Vintrelo.MDB");
inline const QString PostureEvaluatorFileName = QStringLiteral("ObserverVintrelo.MDB");

// One assessment: its date and its score.
struct PostureScore
{
    QDateTime date; // invalid when the stored text is no date
    QString dateText;
    double score = 0;
    QString scoreText; // the score as the report shows it
};

// A posture-score database of the outside posture-scoring product, read-only: table
// Scores(UserId, Date as ISO text, Score).
class PostureScores
{
public:
    // The folder of the two databases: NETDIR's parent folder + "Vintrelo/" (NETDIR in stored
    // or local form, with its final separator).
    static QString folder(const QString& netDir);
    // The table as the outside product lays it out (for fixtures).
    static QString createTableSql();

    static Expected<PostureScores> open(const QString& path);

    // The first assessment stored for userId (letter case ignored); nullopt when there is none.
    Expected<std::optional<PostureScore>> firstScore(const QString& userId);

private:
    explicit PostureScores(Database db) : m_db(std::move(db)) {}

    Database m_db;
};

} // namespace qv
