#include "shell/GroupLists.h"

#include "common/files/FileReplacement.h"
#include "shell/DefinitionGrid.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using pellaxis::DefinitionGrid;
using pellaxis::DefinitionGridKind;
using pellaxis::GroupLists;

namespace {

// A list box as the window's QListWidget appears to LoadGroupLists.
struct ListBox
{
    QStringList items;
    void clear() { items.clear(); }
    void addItem(const QString& item) { items.append(item); }
};

// The window's twelve list boxes, every one holding an entry from before.
struct Lists
{
    std::array<ListBox, GroupLists::ListCount> boxes;
    Lists()
    {
        for (int i = 0; i < GroupLists::ListCount; ++i)
            boxes[i].items = {u"earlier "_s + QString::number(i)};
    }
    std::array<ListBox*, GroupLists::ListCount> pointers()
    {
        std::array<ListBox*, GroupLists::ListCount> out;
        for (int i = 0; i < GroupLists::ListCount; ++i)
            out[i] = &boxes[i];
        return out;
    }
    QStringList at(int i) const { return boxes[i].items; }
};

} // namespace

TEST(LoadGroupLists, FirstAndLaterCallsOverNetDirsGroupFiles)
{
    QTemporaryDir net;
    for (const QString& name :
         {u"Office.GRP"_s, u"Everyone.grp"_s, u".Hidden.Grp"_s, u"notes.txt"_s, u"GRP"_s})
        qv::test::writeBytes(net.filePath(name), "x");
    QDir(net.path()).mkdir(u"Folder.GRP"_s);
    // A result group being built aside, with its journal: no group yet.
    const QString building = qv::temporaryPathFor(net.filePath(u"Result.GRP"_s));
    for (const QString& path : {building, QString(building + u"-journal"_s)})
        qv::test::writeBytes(path, "x");
    const QString netDir = net.path() + u'/';

    GroupLists groups;
    Lists lists;
    DefinitionGrid spreadTime(DefinitionGridKind::Time);
    ASSERT_TRUE(groups.LoadGroupLists(netDir, lists.pointers(), spreadTime).ok());

    const QStringList names = {u".Hidden"_s, u"Everyone"_s, u"Office"_s};
    for (const int available : {0, 4, 6, 8, 11})
        EXPECT_EQ(lists.at(available), names) << available;
    EXPECT_TRUE(lists.at(2).isEmpty());
    for (const int selected : {5, 7, 9, 10})
        EXPECT_TRUE(lists.at(selected).isEmpty()) << selected; // first call of the run
    EXPECT_EQ(lists.at(1), QStringList{u"earlier 1"_s});
    EXPECT_EQ(lists.at(3), QStringList{u"earlier 3"_s});
    EXPECT_EQ(spreadTime.choiceList(4), u".Hidden\tEveryone\tOffice"_s); // no empty first entry

    // A later call: a new result group is offered everywhere, the user's selections stay, and a
    // group already selected is offered again.
    for (const int selected : {1, 3, 5, 7, 9, 10})
        lists.boxes[selected].items = {u"Office"_s};
    lists.boxes[2].items = {u"stale"_s};
    qv::test::writeBytes(net.filePath(u"Result.GRP"_s), "x");
    ASSERT_TRUE(groups.LoadGroupLists(netDir, lists.pointers(), spreadTime).ok());
    const QStringList later = {u".Hidden"_s, u"Everyone"_s, u"Office"_s, u"Result"_s};
    for (const int available : {0, 4, 6, 8, 11})
        EXPECT_EQ(lists.at(available), later) << available;
    EXPECT_TRUE(lists.at(2).isEmpty());
    for (const int selected : {1, 3, 5, 7, 9, 10})
        EXPECT_EQ(lists.at(selected), QStringList{u"Office"_s}) << selected;
    EXPECT_EQ(spreadTime.choices(4), later);
}

TEST(LoadGroupLists, NoGroupFilesAndNoFolder)
{
    QTemporaryDir net;
    GroupLists groups;
    Lists lists;
    DefinitionGrid spreadTime(DefinitionGridKind::Time);
    spreadTime.setChoiceList(4, u"Old"_s);

    // A folder that cannot be listed changes nothing and says why.
    const qv::Status missing = groups.LoadGroupLists(net.path() + u"/gone/"_s, lists.pointers(), spreadTime);
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains(u"gone"_s)) << missing.error().toStdString();
    EXPECT_EQ(lists.at(0), QStringList{u"earlier 0"_s});
    EXPECT_EQ(spreadTime.choiceList(4), u"Old"_s);

    // Not from a worker thread: a job that wrote a group file leaves the refill to the window.
    qv::Status fromWorker;
    QThread* worker = QThread::create(
        [&] { fromWorker = groups.LoadGroupLists(net.path() + u'/', lists.pointers(), spreadTime); });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_FALSE(fromWorker.ok());
    EXPECT_EQ(lists.at(0), QStringList{u"earlier 0"_s});

    ASSERT_TRUE(groups.LoadGroupLists(net.path() + u'/', lists.pointers(), spreadTime).ok());
    for (const int cleared : {0, 2, 4, 5, 6, 7, 8, 9, 10, 11})
        EXPECT_TRUE(lists.at(cleared).isEmpty()) << cleared;
    EXPECT_FALSE(spreadTime.hasChoices(4));
    EXPECT_EQ(spreadTime.listPosition(1, 4), -1);
}
