#include "NetworkBuilder.h"

#include "common/GroupFile.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/TextFile.h"
#include "common/UserFolders.h"

#include <QDir>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

QString withSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

Status makeFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return Status::failure(u"Cannot create the folder %1."_s.arg(folder));
    return {};
}

} // namespace

NetworkBuilder::NetworkBuilder(const QString& root) : m_root(withSlash(QDir(root).absolutePath())) {}

QString NetworkBuilder::programDir() const
{
    return m_root + u"program/"_s;
}

QString NetworkBuilder::iniDir() const
{
    return m_root + u"ini/"_s;
}

QString NetworkBuilder::netDir() const
{
    return m_root + u"net/"_s;
}

QString NetworkBuilder::masterPath() const
{
    return netDir() + MasterDbFileName;
}

QString NetworkBuilder::userFolder(int userNumber) const
{
    return withSlash(qv::userFolder(netDir(), subDirForNumber(userNumber)).value_or(QString()));
}

Status NetworkBuilder::writeIniFiles(const QString& programFolder)
{
    const QString program = withSlash(programFolder.isEmpty() ? programDir() : programFolder);
    for (const QString& folder : {program, iniDir(), netDir()}) {
        if (Status made = makeFolder(folder); !made)
            return made;
    }
    if (Status written = writeTextLines(program + u"INIPATH.TXT"_s, {iniDir()}); !written)
        return written;
    const IniFile qvnet(iniDir() + u"QVNET.INI"_s);
    const std::pair<QString, QString> keys[] = {
        {u"NETDIR"_s, netDir()},
        {u"USERNAME"_s, u"Demo Administrator"_s},
        {u"USERCOMPANY"_s, u"Demo Company"_s},
    };
    for (const auto& [key, value] : keys) {
        if (Status written = qvnet.write(u"MAIN"_s, key, value); !written)
            return written;
    }
    return {};
}

Status NetworkBuilder::writeUsers(const QList<UserRecord>& slots, bool upgraded)
{
    if (Status made = makeFolder(netDir()); !made)
        return made;
    if (Status created = createMasterDatabase(netDir(), slots); !created)
        return created;
    if (upgraded)
        return upgradeUserDatabaseOnce(netDir(), MasterDbFileName);
    return {};
}

Status NetworkBuilder::writeGroup(const QString& name, const QList<int>& userNumbers)
{
    auto users = UserDatabase::open(masterPath(), Database::Access::ReadOnly);
    if (!users)
        return users.status();
    auto all = users.value().users(UserOrder::SubDir);
    if (!all)
        return all.status();
    auto group = GroupFile::create(netDir() + name);
    if (!group)
        return group.status();
    for (int number : userNumbers) {
        const auto found = std::find_if(all->begin(), all->end(),
                                        [number](const UserRecord& u) { return u.userNumber() == number; });
        if (found == all->end())
            return Status::failure(u"User %1 is not in %2."_s.arg(number).arg(masterPath()));
        if (DbStatus added = group.value().add(GroupMember::fromUser(*found)); !added)
            return added;
    }
    return {};
}

QList<UserRecord> NetworkBuilder::demoUsers()
{
    // Last name, middle initial, first name, user id; an empty last name is a free slot.
    const struct
    {
        const char16_t* last;
        const char16_t* middle;
        const char16_t* first;
        const char16_t* id;
    } people[] = {
        {u"Anderson", u"J", u"Mary", u"MA000101"},
        {u"Baker", u"", u"Thomas", u"TB000102"},
        {u"Chen", u"L", u"Wei", u"WC000103"},
        {u"Davies", u"", u"Sarah", u"SD000104"},
        {u"", u"", u"", u""},
        {u"Evans", u"R", u"Michael", u"ME000106"},
        {u"Fischer", u"", u"Anna", u"AF000107"},
        {u"Garcia", u"M", u"Lucia", u"LG000108"},
        {u"Harris", u"", u"James", u"JH000109"},
        {u"Ito", u"", u"Kenji", u"KI000110"},
        {u"Johnson", u"A", u"Emily", u"EJ000111"},
        {u"Kowalski", u"", u"Piotr", u"PK000112"},
        {u"", u"", u"", u""},
        {u"Lewis", u"D", u"Daniel", u"DL000114"},
        {u"Martin", u"", u"Claire", u"CM000115"},
        {u"Nguyen", u"T", u"Linh", u"LN000116"},
        {u"O'Brien", u"", u"Patrick", u"PO000117"},
        {u"Patel", u"K", u"Priya", u"PP000118"},
        {u"Quinn", u"", u"Fiona", u"FQ000119"},
        {u"Robinson", u"", u"George", u"GR000120"},
        {u"Schmidt", u"H", u"Katrin", u"KS000121"},
        {u"Taylor", u"", u"Olivia", u"OT000122"},
        {u"", u"", u"", u""},
        {u"Umar", u"", u"Hassan", u"HU000124"},
        {u"Vasquez", u"E", u"Carlos", u"CV000125"},
        {u"Walker", u"", u"Hannah", u"HW000126"},
        {u"Xu", u"", u"Ming", u"MX000127"},
        {u"Young", u"P", u"Rebecca", u"RY000128"},
        {u"Zimmermann", u"", u"Felix", u"FZ000129"},
        {u"Brown", u"S", u"Laura", u"LB000130"},
        {u"Clarke", u"", u"Oliver", u"OC000131"},
        {u"Dubois", u"", u"Isabelle", u"ID000132"},
        {u"", u"", u"", u""},
        {u"Edwards", u"W", u"Sophie", u"SE000134"},
        {u"Foster", u"", u"Liam", u"LF000135"},
        {u"Green", u"", u"Ava", u"AG000136"},
        {u"", u"", u"", u""},
        {u"", u"", u"", u""},
    };
    QList<UserRecord> slots;
    for (const auto& p : people) {
        UserRecord r;
        r.lastName = QString::fromUtf16(p.last);
        r.middleInit = QString::fromUtf16(p.middle);
        r.firstName = QString::fromUtf16(p.first);
        r.userId = QString::fromUtf16(p.id);
        slots.append(r);
    }
    return slots;
}

Status NetworkBuilder::writeDemoNetwork(const QString& programFolder)
{
    // A network is there already: leave it, its INI files included, as it is.
    if (const QString master = databasePath(netDir(), MasterDbFileName); fileExists(master, true))
        return Status::failure(u"%1 exists already: no demo network is written over it."_s.arg(master));
    if (Status ini = writeIniFiles(programFolder); !ini)
        return ini;
    if (Status users = writeUsers(demoUsers()); !users)
        return users;
    if (Status group = writeGroup(u"Accounts"_s, {1, 4, 8, 11, 15, 18, 21}); !group)
        return group;
    return writeGroup(u"Design"_s, {2, 3, 7, 10, 17, 25, 27, 30});
}

} // namespace qv
