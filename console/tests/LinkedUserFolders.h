#pragma once

// Links in NETDIR where the console's writers expect a user's own folder: at the user folder or at
// its thousand folder, leading to NETDIR, to another user's folder or to a folder outside NETDIR.

#include "common/files/Paths.h"
#include "common/files/UserFolders.h"
#include "tests/support/TreeSnapshot.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace corvanta::test {

enum class LinkedLevel
{
    UserFolder,     // QV<n>.DIR of a user up to 1000
    ThousandFolder, // 001000, above QV001001.DIR
};

enum class LinkLeadsTo
{
    NetDir,
    OtherUser, // the folder of another user of the network
    Outside,   // a folder outside NETDIR that holds what the link replaced
};

struct LinkCase
{
    const char* name;
    LinkedLevel level;
    LinkLeadsTo to;
};

inline constexpr std::array<LinkCase, 6> LinkCases = {{
    {"user folder a link to NETDIR", LinkedLevel::UserFolder, LinkLeadsTo::NetDir},
    {"user folder a link to another user's folder", LinkedLevel::UserFolder, LinkLeadsTo::OtherUser},
    {"user folder a link to a folder outside NETDIR", LinkedLevel::UserFolder, LinkLeadsTo::Outside},
    {"thousand folder a link to NETDIR", LinkedLevel::ThousandFolder, LinkLeadsTo::NetDir},
    {"thousand folder a link to another user's folder", LinkedLevel::ThousandFolder, LinkLeadsTo::OtherUser},
    {"thousand folder a link to a folder outside NETDIR", LinkedLevel::ThousandFolder, LinkLeadsTo::Outside},
}};

struct PlantedLink
{
    QString link;   // the linked level, without a final '/'
    QString target; // where it leads
    // What every refusal of the link says.
    QString message() const { return link + QStringLiteral(" is a link to ") + target; }
};

// Puts the case's link into netDir (ending with '/') at the level of user's folder (a user up to
// 1000 for a user folder, above 1000 for a thousand folder). A user folder that now leads to NETDIR
// or to otherUser's folder loses its files; one that leads outside, and a thousand folder whatever
// it leads to, takes what it held along, so that the path through the link reaches the user's files.
// outside is a folder outside NETDIR that does not hold the level's name yet.
inline PlantedLink plantLink(const LinkCase& c, const QString& netDir, int user, int otherUser,
                             const QString& outside)
{
    const QString userPath = qv::localPath(qv::UserDirPath(qv::subDirForNumber(user)));
    const QString level = netDir + (c.level == LinkedLevel::UserFolder ? userPath : userPath.section(u'/', 0, 0));
    const QString name = QFileInfo(level).fileName();
    PlantedLink planted{level, QString()};
    switch (c.to) {
    case LinkLeadsTo::NetDir:
        planted.target = QDir::cleanPath(netDir);
        break;
    case LinkLeadsTo::OtherUser:
        planted.target = netDir + qv::subDirForNumber(otherUser);
        break;
    case LinkLeadsTo::Outside:
        planted.target = QDir::cleanPath(outside) + u'/' + name;
        break;
    }
    EXPECT_TRUE(QDir().mkpath(QFileInfo(planted.target).path()));
    if (c.to == LinkLeadsTo::Outside) {
        EXPECT_TRUE(QDir().rename(level, planted.target)) << level.toStdString();
    } else {
        if (c.level == LinkedLevel::ThousandFolder) {
            for (const QString& entry : QDir(level).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
                EXPECT_TRUE(QDir().rename(level + u'/' + entry, planted.target + u'/' + entry)) << entry.toStdString();
        }
        EXPECT_TRUE(QDir(level).removeRecursively()) << level.toStdString();
    }
    EXPECT_TRUE(QFile::link(planted.target, level)) << level.toStdString();
    return planted;
}

// Every entry below the roots (see snapshotTree), by full path.
inline QMap<QString, QByteArray> snapshotOf(const QStringList& roots)
{
    QMap<QString, QByteArray> all;
    for (const QString& root : roots) {
        const QString clean = QDir::cleanPath(root);
        const QMap<QString, QByteArray> entries = qv::test::snapshotTree(clean);
        for (auto it = entries.begin(); it != entries.end(); ++it)
            all.insert(clean + it.key(), it.value());
    }
    return all;
}

// A text as gtest shows it.
inline std::string utf8(const QString& text)
{
    return text.toStdString();
}

// The paths whose entry differs between two snapshots: made, removed or changed.
inline std::vector<std::string> changedEntries(const QMap<QString, QByteArray>& before,
                                               const QMap<QString, QByteArray>& after)
{
    std::vector<std::string> changed;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()) || after.value(it.key()) != it.value())
            changed.push_back(it.key().toStdString());
    }
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (!before.contains(it.key()))
            changed.push_back(it.key().toStdString());
    }
    return changed;
}

} // namespace corvanta::test
