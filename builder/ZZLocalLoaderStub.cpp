/*
 * Makes every history load fail at once with a fixed message and no progress.
 */
#include "HistoryLoader.h"
namespace tessaron {
qv::Expected<LoadReport> LoadHistoryDatabase(const LoadOptions&, LoadProgress&)
{
    return qv::Expected<LoadReport>::failure(QStringLiteral("cannot open TALYDATA.MDB (local stub)"));
}
} // namespace tessaron
