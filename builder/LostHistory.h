#pragma once

#include "ReadPoints.h"

#include <QString>
#include <QStringList>

namespace tessaron {

// What a fresh create cannot get back: it rebuilds the history only from the logs that the user
// folders still list.
struct LostHistory
{
    // The user-days with rows in AlertSystem or ActivitySystem for which the folder that the user
    // database now gives that user number lists no log of that kind for that day that a load would
    // read (a linked folder read wherever it leads; a link or what is no file at a log's name is no
    // log of the user). A user number without a row, or whose row is a free slot, counts
    // with all its days.
    int userDays = 0;
    // Why the history or the user database could not be read (nothing is counted then); empty when
    // both were read.
    QString unreadable;
    // The users whose folder is read for no user (a link that leads to NETDIR, a thousand folder or
    // another user's folder), as the folder rule names them, and each thousand folder read for no
    // user once, with those users in it (see qv::thousandFolderWords); their days are not counted.
    QStringList foldersNotRead;
};

// Counts what a fresh create of netDir's history database (local form, ending with '/') would
// lose, listing each user's logs through the user's folder as the load opens it, one folder at a
// time. A netDir without a history database loses nothing. readPoint is reached before each
// user's folder is opened and before its logs are listed (tests only).
LostHistory CountLostHistory(const QString& netDir, const ReadPointHook& readPoint = {});

} // namespace tessaron
