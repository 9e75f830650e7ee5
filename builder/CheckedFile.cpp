/*
 * Keeps a note beside a database file recording its state after a sound load, so a later load can
 * spare the whole-file check while that state still matches; a file or note that cannot be read
 * counts as changed.
 */
#include "CheckedFile.h"

#include "common/files/DatabaseState.h"
#include "common/files/Paths.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tessaron {

namespace {

// The note lies in the database file's folder.
QString notePath(const QString& path)
{
    return qv::resolvePath(QFileInfo(path).absolutePath() + u'/' + CheckedStateFileName);
}

} // namespace

bool UnchangedSinceChecked(const QString& path)
{
    const auto state = qv::databaseFileState(path);
    if (!state)
        return false;
    const auto note = qv::readStateNote(notePath(path), path);
    // Only equal keys spare the check; a missing note returns false.
    return note && note->key == state->key();
}

qv::Status NoteCheckedState(const QString& path)
{
    const auto state = qv::databaseFileState(path);
    if (!state)
        return qv::Status::failure(u"Cannot read %1."_s.arg(path));
    return qv::writeStateNote(notePath(path), path, *state);
}

void ForgetCheckedState(const QString& path)
{
    qv::removeStateNote(notePath(path));
}

} // namespace tessaron
