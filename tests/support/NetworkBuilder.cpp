/*
 * Builds a complete test network on disk under one root: the program, INI and NETDIR folders, the
 * INI files that lead from one to the next, the master user database, group files and, for the
 * demo network, per-user logs, deployment columns, surveys, posture scores and settings. Every
 * writer returns a Status, stops at the first failure and passes that failure back, leaving
 * whatever it already wrote in place. writeDemoNetwork runs the writers in an order that matters:
 * INI files, then users (which create the master database), then groups that read users back from
 * it, then the files that go into user folders. Demo content is derived arithmetically from each
 * user number and each day.
 */
#include "NetworkBuilder.h"
#include "common/files/FolderWalk.h"

#include "common/Dates.h"
#include "common/GroupFile.h"
#include "common/IniFile.h"
#include "common/Numbers.h"
#include "common/files/Paths.h"
#include "common/PostureScores.h"
#include "common/SurveyDatabase.h"
#include "common/TextFile.h"
#include "common/files/UserFolders.h"
#include "tests/support/LogWriter.h"
#include "tests/support/SurveyFixtures.h"

#include <QDir>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// Adds '/' only when it is missing, so "a/b" and "a/b/" both give "a/b/".
QString withSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// mkpath makes every missing parent and also succeeds when the folder already exists, so callers
// may call this on folders made before.
Status makeFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return Status::failure(u"Cannot create the folder %1."_s.arg(folder));
    return {};
}

} // namespace

// absolutePath runs before the slash is added, so a relative root still gives absolute folders,
// each ending with '/', for every path built from m_root.
NetworkBuilder::NetworkBuilder(const QString& root) : m_root(withSlash(QDir(root).absolutePath()))
{
    // As each program makes its NETDIR one when it reads it.
    addNetworkFolder(netDir());
}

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

SiteDatabases NetworkBuilder::site() const
{
    return SiteDatabases::inNetwork(netDir(), MasterDbFileName);
}

QString NetworkBuilder::masterPath() const
{
    return netDir() + MasterDbFileName;
}

// The folder is found from the number's sub-folder name (subDirForNumber) under NETDIR by
// qv::userFolder; the slash is added so callers can append a file name directly.
QString NetworkBuilder::userFolder(int userNumber) const
{
    return withSlash(qv::userFolder(netDir(), subDirForNumber(userNumber)).value_or(QString()));
}

// The folders are made first because the two files are written into them; INIPATH.TXT has one
// line, the INI folder, and QVNET.INI gets its three keys under [MAIN] one write at a time.
Status NetworkBuilder::writeIniFiles(const QString& programFolder)
{
    const QString program = withSlash(programFolder.isEmpty() ? programDir() : programFolder);
    // programFolder may lie outside the root; all three folders are made even when they exist,
    // which makePathless mkpath allows.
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

// NETDIR is made before the master database because the database file lives in it; with upgraded,
// the upgrade's Status is the result.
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

// All users are read once, then each requested number is found by a linear search, so a group of m
// members costs m scans of the user list; any number not present fails the whole group before
// commit.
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
    Transaction adding(group.value().database()); // a thousand members are one write
    // begun() is itself the Status, so a failure to open the transaction is returned as it is.
    if (!adding.begun())
        return adding.begun();
    for (int number : userNumbers) {
        // Matches on userNumber(), not on the position in the SubDir-ordered list.
        const auto found = std::find_if(all->begin(), all->end(),
                                        [number](const UserRecord& u) { return u.userNumber() == number; });
        if (found == all->end())
            return Status::failure(u"User %1 is not in %2."_s.arg(number).arg(masterPath()));
        if (DbStatus added = group.value().add(GroupMember::fromUser(*found)); !added)
            return added;
    }
    return adding.commit();
}

// Slot n is free when n is a multiple of 7; the others get zero-padded numbers, e.g. count 10: n 1
// is Surname00009, n 10 is Surname00000, so sorting by last name reverses number order while count
// - 1 fits in five digits; a middle initial "Q" on every third slot.
QList<UserRecord> NetworkBuilder::numberedSlots(int count)
{
    QList<UserRecord> users;
    for (int n = 1; n <= count; ++n) {
        UserRecord r;
        if (n % 7 != 0) {
            r.lastName = u"Surname%1"_s.arg(count - n, 5, 10, QChar(u'0'));
            r.firstName = u"Given%1"_s.arg(n);
            r.middleInit = n % 3 == 0 ? u"Q"_s : QString();
            r.userId = u"ID%1"_s.arg(n, 6, 10, QChar(u'0'));
        }
        users << r;
    }
    return users;
}

// Entry i of the table is user number i + 1; rows 5, 13, 23, 33, 37 and 38 have empty fields and
// are free slots, leaving 32 taken.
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
    // Each field is converted as written; an empty middle initial stays an empty string.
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

// The demo group numbers all name taken slots of demoUsers, so writeGroup finds each; logs, custom
// data and settings come after writeUsers because they use its database and user folders, and an
// invalid lastLogDay is replaced by yesterday for both log and custom data.
Status NetworkBuilder::writeDemoNetwork(const QString& programFolder, QDate lastLogDay)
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
    if (Status group = writeGroup(u"Design"_s, {2, 3, 7, 10, 17, 25, 27, 30}); !group)
        return group;
    if (Status check = writeDemoLogCheck(); !check)
        return check;
    if (Status logs = writeDemoLogs(lastLogDay.isValid() ? lastLogDay : QDate::currentDate().addDays(-1));
        !logs)
        return logs;
    if (Status custom =
            writeDemoCustomData(lastLogDay.isValid() ? lastLogDay : QDate::currentDate().addDays(-1));
        !custom)
        return custom;
    return writeDemoSettings();
}

namespace {

// User numbers of the demo users that are not free slots.
QList<int> demoUserNumbers()
{
    // Numbers are positions from 1 of the slots with a last name, e.g. 1, 2, 3, 4, 6, 7 ...; the
    // free slots 5, 13, 23, 33, 37 and 38 are left out.
    QList<int> numbers;
    const QList<UserRecord> slots = NetworkBuilder::demoUsers();
    for (int i = 0; i < slots.size(); ++i) {
        if (!slots.at(i).lastName.isEmpty())
            numbers.append(i + 1);
    }
    return numbers;
}

} // namespace

// The function-local static is built once on the first call and returned by reference, so the log
// generator's check values and LOGCHECK.INI use the same key.
const test::CheckKeyValues& NetworkBuilder::demoCheckKey()
{
    // Made up for the demo network; the workstation program's numbers are not part of this project.
    static const test::CheckKeyValues key{
        .weightNumber = 3,
        .weightDigits = 17,
        .weightMinute = 5,
        .weightHour = 29,
        .weightKeys = 7,
        .weightMouse = 11,
        .offset = 4321,
        .base = 64,
    };
    return key;
}

// LOGCHECK.INI goes into the demo network's INI folder with the same key the logs were checked
// with; writeLogCheckIni reports only success or failure, so the error names just the path.
Status NetworkBuilder::writeDemoLogCheck()
{
    const QString path = iniDir() + u"LOGCHECK.INI"_s;
    if (!test::writeLogCheckIni(path, demoCheckKey()))
        return Status::failure(u"Cannot write %1."_s.arg(path));
    return {};
}

// Each taken user gets one LogWriter on their folder and a DayGenerator seeded with their number;
// users 2, 7, 12, 17, 22, 27 and 32 write the old name form.
Status NetworkBuilder::writeDemoLogs(const QDate& lastDay)
{
    for (int number : demoUserNumbers()) {
        const test::LogWriter writer(userFolder(number));
        // Every fifth user's workstation still writes the old name form.
        const test::LogNameForm form = number % 5 == 2 ? test::LogNameForm::Old : test::LogNameForm::New;
        test::DayGenerator days{quint32(number)};
        days.checkValue = [](const QString& line) { return test::checkValueFor(line, demoCheckKey()); };
        bool firstLog = true;
        // Runs from lastDay - (DemoLogDays - 1) to lastDay inclusive: 21 calendar days, e.g. three
        // full weeks when lastDay is a Sunday.
        for (QDate day = lastDay.addDays(1 - DemoLogDays); day <= lastDay; day = day.addDays(1)) {
            // Nobody works at weekends; now and then someone is away for a day.
            if (day.dayOfWeek() > 5 || (number * 7 + day.day()) % 23 == 0)
                continue;
            // A working day of seven to eight and a half hours.
            days.dataLines = 420 + (number * 13 + day.day() * 7) % 90;
            const QDateTime endOfDay(day, QTime(8, 0).addSecs(days.dataLines * 60 + 90));
            QStringList alertLines = days.alertLog(day);
            // Only the first day actually written for user 1 is altered, after alertLog has
            // produced its lines, so that line no longer matches its check value.
            if (number == 1 && firstLog)
                test::alterDataLine(alertLines, DemoAlteredDataLine);
            // Cleared after the first day that was not skipped, so later days keep their lines as
            // generated.
            firstLog = false;
            // write returns an empty path on failure; the activity log is not written when the
            // alert log fails, and both files share the same end-of-day time.
            if (writer.write(u"QVL"_s, day, alertLines, form, test::LineEnd::CrLf, endOfDay).isEmpty() ||
                writer.write(u"QVT"_s, day, days.activityLog(day), form, test::LineEnd::CrLf, endOfDay)
                    .isEmpty())
                return Status::failure(
                    u"Cannot write the logs of %1 in %2."_s.arg(day.toString(Qt::ISODate), writer.folder()));
        }
    }
    return {};
}

// The braces end the master database connection before the survey and posture databases are
// written.
Status NetworkBuilder::writeDemoCustomData(const QDate& lastDay)
{
    // Deployment: every seventh user's workstation never connected; the others connected on one
    // of the last days.
    {
        auto db = Database::open(masterPath());
        if (!db)
            return db.status();
        for (int number : demoUserNumbers()) {
            // Users with number % 7 == 3 (3, 10, 17, 24, 31) get a null LastRunDate; e.g. user 4
            // last ran on lastDay - 4 at 08:04:00.
            const QVariant lastRun =
                number % 7 == 3 ? QVariant()
                                : QVariant(QDateTime(lastDay.addDays(-(number % 9)), QTime(8, number % 60))
                                               .toString(u"yyyy-MM-dd HH:mm:ss"_s));
            // SystemVer cycles through 5.0 to 5.2; MachineId ends with the number in two uppercase
            // hex digits, e.g. user 26 gives 00-1A-2B-1A and WS-026; rows are matched by their
            // Sub_Dir.
            const DbStatus set = db.value().exec(
                u"UPDATE Users SET LastRunDate = ?, SystemVer = ?, MachineId = ?, ComputerName = ? WHERE Sub_Dir = ?"_s,
                {lastRun, u"5.%1"_s.arg(number % 3),
                 u"00-1A-2B-%1"_s.arg(number, 2, 16, QChar(u'0')).toUpper(),
                 u"WS-%1"_s.arg(number, 3, 10, QChar(u'0')), subDirForNumber(number)});
            if (!set)
                return set;
        }
    }

    // Discomfort surveys of the last five working days, three a day, some answered late.
    const bool dayFirst = formatShortDate(QDate(2033, 11, 22)).indexOf(u"22"_s) <
                          formatShortDate(QDate(2033, 11, 22)).indexOf(u"11"_s);
    const QList<UserRecord> users = demoUsers();
    QList<test::SurveyRow> surveys;
    QList<test::PostureRow> subjects, evaluator;
    for (int number : demoUserNumbers()) {
        const UserRecord& user = users.at(number - 1);
        const QString name = user.firstName + u' ' + user.lastName;
        int workDays = 0;
        // Walks back from lastDay, skipping weekends without counting them, until five working
        // days are done.
        for (QDate day = lastDay; workDays < 5; day = day.addDays(-1)) {
            if (day.dayOfWeek() > 5)
                continue;
            ++workDays;
            const QString date = day.toString(dayFirst ? u"dd/MM/yy"_s : u"MM/dd/yy"_s);
            // base lies in 0..5; each part's answer is base + part * (number % 3).
            const int base = (number * 3 + day.day()) % 6;
            // Morning times start at 08:35, midday at 11:40 and afternoon at 16:35, shifted by
            // whole minutes; e.g. user 1 on the 10th: (5 + 10) % 95 = 15, so 08:50.
            const QStringList times{
                QTime(8, 35).addSecs(((number * 5 + day.day()) % 95) * 60).toString(u"hh:mm"_s),
                QTime(11, 40).addSecs(((number * day.day()) % 50) * 60).toString(u"hh:mm"_s),
                QTime(16, 35).addSecs(((number + 2 * day.day()) % 70) * 60).toString(u"hh:mm"_s)};
            for (int part = 0; part < 3; ++part) {
                // e.g. user 1 on the 10th leaves out part 0, since 1 + 10 + 0 = 11.
                if ((number + day.day() + part) % 11 == 0)
                    continue; // a survey left out
                test::SurveyRow row{name, date, times[part], Str(qint64(base + part * (number % 3)))};
                // Only the afternoon survey of users 1, 5, 9, ... carries tasks; users 1, 9, 17,
                // ... also get a second task, the others a single space in its fields.
                if (part == 2 && number % 4 == 1) {
                    row.task1Name = u"Filing"_s;
                    row.task1Time = u"-1"_s;
                    row.task2Name = number % 8 == 1 ? u"Phone calls"_s : u" "_s;
                    row.task2Time = number % 8 == 1 ? u"2"_s : u" "_s;
                }
                surveys.append(row);
            }
        }
        // Posture scores: every user assessed once, most of them by the evaluator too.
        const QDateTime assessed(lastDay.addDays(-(number % 10)), QTime(10, 0));
        subjects.append({user.userId, assessed, double(3 + number % 5)});
        if (number % 6 != 5)
            evaluator.append({user.userId, assessed, double(3 + (number * 7) % 5)});
    }
    if (Status survey = test::writeSurveyDatabase(netDir() + SurveyDbFileName, surveys); !survey)
        return survey;
    // Both posture databases go into the folder PostureScores::folder gives for NETDIR.
    const QString posture = PostureScores::folder(netDir());
    if (Status written = test::writePostureDatabase(posture + PostureSubjectsFileName, subjects); !written)
        return written;
    return test::writePostureDatabase(posture + PostureEvaluatorFileName, evaluator);
}

// The same lines go to every taken user's LAST.INI; the first failed write stops the rest.
Status NetworkBuilder::writeDemoSettings()
{
    // The workstation settings as the workstation program leaves them after its set-up.
    const QStringList lines{
        u"[MAIN]"_s,
        u"LEVELS=5"_s,
        u"WINDOWCOLOR=DARK BLUE"_s,
        u"TIMECOLOR=RED"_s,
        u"ICONSTARTUP=NO"_s,
        u"PERSISTANT=YES"_s,
        u"STARTWINDOWS=YES"_s,
        u"ALWAYSONTOP=YES"_s,
        u"LOG=YES"_s,
        u"STARTUPSCREEN=YES"_s,
        u"RESTSECS=N"_s,
        u"MANDATORY1=NO"_s,
        u"MANDATORY2=NO"_s,
        u"MANDATORY3=YES"_s,
        u"MANDATORY4=YES"_s,
        u"MANDATORY5=YES"_s,
        u"KALIMBO="_s,
        u"STRETCHMINUTES=45"_s,
        u"STRETCHIDLERESET=5"_s,
        u"ALLOWANCESECONDS=20"_s,
        u"PWVER=5.00"_s,
        u"[MESSAGES]"_s,
        u"BACKCOLOR=YELLOW"_s,
        u"[SOUNDS]"_s,
        u"SOUNDOFF=NO"_s,
        u"[KEYBOARD]"_s,
        u"WORK=30"_s,
        u"REST=5"_s,
        u"RESTTIME=3"_s,
        u"WARN1=20"_s,
        u"WARN2=40"_s,
        u"WARN3=60"_s,
        u"WARN4=80"_s,
        u"WARN5=100"_s,
        u"[MOUSE]"_s,
        u"WORK=20"_s,
        u"REST=2"_s,
        u"RESTTIME=3"_s,
        u"WARN1=25"_s,
        u"WARN2=45"_s,
        u"WARN3=65"_s,
        u"WARN4=85"_s,
        u"WARN5=110"_s,
    };
    for (int number : demoUserNumbers()) {
        if (Status written = writeTextLines(userFolder(number) + u"LAST.INI"_s, lines); !written)
            return written;
    }
    return {};
}

} // namespace qv
