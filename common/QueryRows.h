#pragma once

#include "Database.h"

#include <QSqlQuery>
#include <functional>

namespace qv {

// The one way to read a query's rows. readRows() reads the rows of a query that Database::select()
// or Database::run() started, in its order, calling `row` for each; it ends by checking the
// statement's error and finishes the statement. A step that fails part-way (a damaged page, a
// lock) fails the read, naming the file, "The rows of <file> could not be read: <engine's words>"
// (a damaged file is noted on its connection, as Database::isDamaged() tells): a list cut short is
// never a shorter list, and what `row` gathered is then to be dropped. No other code steps through
// a query's rows (common/tests/RowLoopsTest.cpp scans the sources for one).
using RowFunction = std::function<void(const QSqlQuery&)>;
DbStatus readRows(QSqlQuery& query, const RowFunction& row);
// Database::select() and readRows() in one.
DbStatus selectRows(Database& db, const QString& sql, const QVariantList& params, const RowFunction& row);

} // namespace qv
