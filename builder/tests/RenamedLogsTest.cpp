// A log renamed in letter case (a copy to another server, a tool that upper-cases names) is the
// same log: its note moves to the new spelling, a rename alone loads nothing, a rename with growth
// loads the growth, and a rename with a new time keeps the log under the day it was loaded for.
// Two spellings of one name both in the folder stay two logs.
#include "BuilderFixture.h"
#include "BuilderJob.h"
#include "HistoryTables.h"
#include "common/HistoryDatabase.h"
#include "tests/support/LogWriter.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;
using qv::test::LogNameForm;
using qv::test::LogWriter;

namespace {

const QDate Day1(2026, 12, 10);
const QDate Day2(2026, 12, 11);
const QDate Today(2026, 12, 14);

// A day's log of each kind: the first lines, and the lines it has once it grew (past midnight too).
QStringList dayLines(const QString& extension, bool grown)
{
    if (extension == u"QVL"_s) {
        QStringList lines = minutes(22, 0, 30) + QStringList{action(u"Eye Rest"_s, Day1, 22)};
        if (grown)
            lines += minutes(23, 0, 20) + QStringList{action(u"Stretch Break"_s, Day2, 0)};
        return lines;
    }
    QStringList lines{u"User Project: Alpha (Draft)"_s,
                      qv::test::activityDataLine(22, 0, u"Report"_s, u"Editor"_s, {{8, 2}, {65, 4}}),
                      u"User Notes: figures checked"_s};
    if (grown)
        lines << qv::test::activityDataLine(23, 10, u"Report"_s, u"Editor"_s, {{46, 3}, {8, 1}});
    return lines;
}

class RenamedLogsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    // A network of one user with an empty history and no logs, in a folder of its own.
    void newNetwork()
    {
        ++m_round;
        makeNetwork(netDir(), {person(u"Adams"_s, u"Ann"_s)});
        ASSERT_TRUE(qv::CreateHistoryDatabase(netDir() + qv::HistoryDbFileName).ok());
    }

    QString netDir() const { return m_root.path() + u"/%1/net/"_s.arg(m_round); }
    QString folder() const { return netDir() + u"QV000001.DIR/"_s; }
    QString history() const { return netDir() + qv::HistoryDbFileName; }
    JobResult update() const { return runUpdate(netDir(), m_root.path() + u"/prog/"_s, Today); }
    std::map<QString, QStringList> freshCreate() const
    {
        return freshCreateOf(netDir(), m_root.path() + u"/%1/fresh/"_s.arg(m_round),
                             m_root.path() + u"/prog/"_s, Today);
    }

    // Writes a day's log under its form's name spelt by spell (the upper-case name in, the spelling
    // out), with the time given; returns the name.
    QString write(const QString& extension, const QDate& day, LogNameForm form,
                  const std::function<QString(const QString&)>& spell, const QStringList& lines,
                  const QDateTime& time) const
    {
        const LogWriter writer(folder());
        const QString formName = LogWriter::fileName(extension, day, form);
        const QString path = writer.write(extension, day, lines, form, qv::test::LineEnd::CrLf, time);
        const QString name = spell(formName);
        if (name != formName) {
            EXPECT_EQ(std::rename(QFile::encodeName(path).constData(),
                                  QFile::encodeName(folder() + name).constData()),
                      0);
        }
        return name;
    }
    // Renames a log in letter case, keeping its time unless one is given.
    void rename(const QString& from, const QString& to, const QDateTime& time = {}) const
    {
        const QDateTime kept = QFileInfo(folder() + from).lastModified();
        ASSERT_TRUE(QFile::rename(folder() + from, folder() + to)) << from.toStdString();
        ASSERT_TRUE(LogWriter::setLastWrite(folder() + to, time.isValid() ? time : kept));
    }

    // The notes LoadedLogs holds, "kind day name", sorted.
    QStringList notes() const
    {
        auto db = qv::Database::openReadOnly(history());
        EXPECT_TRUE(db.ok());
        auto rows = qv::sortedRows(db.value(), u"SELECT Log_Kind, Data_Date, File_Name FROM LoadedLogs"_s);
        return rows ? *rows : QStringList();
    }

    QTemporaryDir m_root;
    int m_round = 0;
};

// The tables themselves, without who owns their rows and what LoadedLogs notes (the spelling and
// time of a note change with a rename).
QString lower(const QString& name)
{
    return name.toLower();
}

QString upper(const QString& name)
{
    return name;
}

// "20261210.Qvl": the extension with a capital first.
QString capital(const QString& name)
{
    return name.left(name.size() - 2) + name.right(2).toLower();
}

std::map<QString, QStringList> rowsOnly(std::map<QString, QStringList> tables)
{
    std::erase_if(tables, [](const auto& table) {
        return table.first.contains(u"owned "_s) || table.first == qv::LoadedLogsTableName;
    });
    return tables;
}

} // namespace

TEST_F(RenamedLogsTest, ALogRenamedInLetterCaseIsTheSameLog)
{
    enum class Change
    {
        Alone,   // the name's case only
        Grown,   // and more lines, past midnight
        NewTime, // and a time a year earlier (a copy that reset times): an old-form name is dated again
    };
    const struct
    {
        const char* name;
        Change change;
    } changes[] = {{"renamed alone", Change::Alone},
                   {"renamed and grown", Change::Grown},
                   {"renamed with a time a year earlier", Change::NewTime}};
    for (const LogNameForm form : {LogNameForm::New, LogNameForm::Old}) {
        for (const QString& extension : {u"QVL"_s, u"QVT"_s}) {
            for (const auto& c : changes) {
                SCOPED_TRACE(u"%1 %2 log, %3"_s
                                 .arg(form == LogNameForm::New ? u"new-form"_s : u"old-form"_s, extension,
                                      QString::fromLatin1(c.name))
                                 .toStdString());
                newNetwork();
                const QDateTime loadedAt(Day1, QTime(23, 0));
                const QString was = write(extension, Day1, form, lower, dayLines(extension, false), loadedAt);
                update();
                const auto before = historyContents(history());
                const QString now = was.toUpper();
                if (c.change == Change::Grown)
                    write(extension, Day1, form, lower, dayLines(extension, true), loadedAt.addSecs(1800));
                rename(was, now, c.change == Change::NewTime ? loadedAt.addYears(-1) : QDateTime());

                const JobResult renamed = update();
                EXPECT_EQ(renamed.load.daysLoaded, c.change == Change::Grown ? 1 : 0);
                EXPECT_EQ(notes(), QStringList{u"%1|20261210|%2"_s.arg(extension, now)})
                    << "one note, under the new spelling";
                if (form == LogNameForm::Old && c.change == Change::NewTime) {
                    // Counted once, under the day it was loaded for.
                    EXPECT_EQ(tableDifferences(rowsOnly(before), rowsOnly(historyContents(history())))
                                  .toStdString(),
                              "");
                } else {
                    EXPECT_EQ(tableDifferences(freshCreate(), historyContents(history())).toStdString(), "");
                }
                const JobResult again = update();
                EXPECT_EQ(again.load.logsRead, 0) << "the renamed log is as noted";
            }
        }
    }
}

// A network copied to a server that upper-cases names and resets times: every log is the log it was,
// noted once under its new spelling, and the tables keep what they held (old-form logs counted once,
// under the days they were loaded for).
TEST_F(RenamedLogsTest, ANetworkCopiedWithNamesUpperCasedAndTimesResetKeepsItsRows)
{
    newNetwork();
    QStringList names;
    for (const LogNameForm form : {LogNameForm::New, LogNameForm::Old}) {
        for (const QDate& day : {Day1, Day2}) {
            for (const QString& extension : {u"QVL"_s, u"QVT"_s})
                names << write(extension, day, form, lower, dayLines(extension, form == LogNameForm::New),
                               QDateTime(day, QTime(23, 30)));
        }
    }
    update();
    const auto before = rowsOnly(historyContents(history()));
    const QDateTime copied(QDate(2025, 12, 20), QTime(9, 0));
    for (const QString& name : std::as_const(names))
        rename(name, name.toUpper(), copied);

    const JobResult afterCopy = update();
    EXPECT_EQ(afterCopy.load.daysLoaded, 0);
    EXPECT_EQ(tableDifferences(before, rowsOnly(historyContents(history()))).toStdString(), "");
    QStringList expected;
    for (const QString& name : std::as_const(names)) {
        const QString day = name.startsWith(u"taly"_s)
                                ? (name.contains(u"344"_s) ? u"20261210"_s : u"20261211"_s)
                                : name.left(8);
        expected << u"%1|%2|%3"_s.arg(name.right(3).toUpper(), day, name.toUpper());
    }
    expected.sort();
    EXPECT_EQ(notes(), expected);
    EXPECT_EQ(update().load.logsRead, 0) << "each copy is read once, its new time noted";
}

// Two spellings of one name in the folder at once are two logs, as two logs of one day are: the
// first in the list is loaded, the second is noted and left out (it wrote rows of the day after the
// first), each under its own spelling; nothing is read again while they stay as noted.
TEST_F(RenamedLogsTest, TwoSpellingsInTheFolderAtOnceAreTwoLogs)
{
    newNetwork();
    write(u"QVL"_s, Day1, LogNameForm::New, lower, dayLines(u"QVL"_s, false), QDateTime(Day1, QTime(23, 0)));
    write(u"QVL"_s, Day1, LogNameForm::New, upper, dayLines(u"QVL"_s, true), QDateTime(Day1, QTime(23, 30)));
    update();
    EXPECT_EQ(notes(), (QStringList{u"QVL|20261210|20261210.QVL"_s, u"QVL|20261210|20261210.qvl"_s}));
    EXPECT_EQ(tableDifferences(freshCreate(), historyContents(history())).toStdString(), "");
    EXPECT_EQ(update().load.logsRead, 0);
}

// A history that already notes one renamed log twice (the renamed log loaded beside its old name, as
// an earlier version did): the next update counts it once, with one note under the name it has now.
TEST_F(RenamedLogsTest, AHistoryNotingARenamedLogTwiceCountsItOnce)
{
    const struct
    {
        const char* name;
        LogNameForm form;
        std::function<QString(const QString&)> was, now; // the spellings, the old one listed first
        QDateTime renamedTime;                           // of the log under its new spelling
        bool grown;
    } cases[] = {
        {"a new-form log noted again under its new spelling, grown", LogNameForm::New, capital, lower,
         QDateTime(Day1, QTime(23, 30)), true},
        {"an old-form log noted again under another day", LogNameForm::Old, lower, upper,
         QDateTime(Day1.addYears(-1), QTime(23, 0)), false},
    };
    for (const auto& c : cases) {
        for (const QString& extension : {u"QVL"_s, u"QVT"_s}) {
            SCOPED_TRACE(u"%1, %2"_s.arg(QString::fromLatin1(c.name), extension).toStdString());
            newNetwork();
            if (extension == u"QVT"_s) {
                // The alert rows of the day, into which the activity log's error keys are counted.
                write(u"QVL"_s, Day1, LogNameForm::New, upper, dayLines(u"QVL"_s, true),
                      QDateTime(Day1, QTime(23, 45)));
            }
            const QString was = write(extension, Day1, c.form, c.was, dayLines(extension, false),
                                      QDateTime(Day1, QTime(23, 0)));
            update();
            // Both spellings in the folder for one update: the history notes the log under both.
            const QString now =
                write(extension, Day1, c.form, c.now, dayLines(extension, c.grown), c.renamedTime);
            update();
            const auto ofKind = [&extension](QStringList noted) {
                noted.removeIf([&extension](const QString& note) { return !note.startsWith(extension); });
                return noted;
            };
            ASSERT_EQ(ofKind(notes()).size(), 2);
            ASSERT_TRUE(QFile::remove(folder() + was));

            update();
            EXPECT_EQ(ofKind(notes()).size(), 1);
            EXPECT_TRUE(ofKind(notes()).constFirst().endsWith(u'|' + now))
                << notes().join(u' ').toStdString();
            EXPECT_EQ(tableDifferences(freshCreate(), historyContents(history())).toStdString(), "");
            EXPECT_EQ(update().load.logsRead, 0);
        }
    }
}

// Two spellings of one name in the folder together, changed a step at a time as a site changes
// them (last year's old-form log restored beside this year's, a copy dated last year, a rename that
// changes which spelling comes first): after every update each table is as a fresh create of the
// logs there, the error keys counted from the activity logs too.
TEST_F(RenamedLogsTest, TwoSpellingsTogetherGiveAFreshCreatesTablesAfterEveryUpdate)
{
    struct Step
    {
        const char* what;
        std::function<void(const QString& extension, LogNameForm form)> change;
    };
    // The day's log of the other kind, so that the alert rows its error keys are counted into exist.
    const auto otherKind = [this](const QString& extension, LogNameForm form, const QDate& day) {
        const QString other = extension == u"QVL"_s ? u"QVT"_s : u"QVL"_s;
        write(other, day, form, upper, dayLines(other, true), QDateTime(day, QTime(23, 45)));
    };
    const auto name = [](const QString& extension, const QDate& day, LogNameForm form,
                         const std::function<QString(const QString&)>& spell) {
        return spell(LogWriter::fileName(extension, day, form));
    };
    const struct
    {
        const char* name;
        QList<LogNameForm> forms;
        QList<Step> steps;
    } cases[] = {
        {"last year's log beside this year's, this year's renamed, then grown",
         {LogNameForm::Old},
         {{"this year's log loaded",
           [&](const QString& ext, LogNameForm form) {
               otherKind(ext, form, Day2);
               write(ext, Day2, form, upper, dayLines(ext, false), QDateTime(Day2, QTime(23, 0)));
           }},
          {"last year's log, its first lines, beside it in another spelling",
           [&](const QString& ext, LogNameForm form) {
               const QString now = name(ext, Day2, form, upper);
               const QByteArray bytes = readBytes(folder() + now);
               const QString last = name(ext, Day2, form, capital);
               writeBytes(folder() + last, bytes.left(bytes.indexOf("\r\n", bytes.size() / 2) + 2));
               ASSERT_TRUE(
                   LogWriter::setLastWrite(folder() + last, QDateTime(Day2.addYears(-1), QTime(23, 0))));
           }},
          {"this year's log renamed in letter case",
           [&](const QString& ext, LogNameForm form) {
               rename(name(ext, Day2, form, upper), name(ext, Day2, form, lower));
           }},
          {"the renamed log grown",
           [&](const QString& ext, LogNameForm form) {
               write(ext, Day2, form, lower, dayLines(ext, true), QDateTime(Day2, QTime(23, 30)));
           }}}},
        {"last year's log put beside this year's as this year's is renamed, then this year's grown",
         {LogNameForm::Old},
         {{"this year's log loaded",
           [&](const QString& ext, LogNameForm form) {
               otherKind(ext, form, Day2);
               write(ext, Day2, form, upper, dayLines(ext, false), QDateTime(Day2, QTime(23, 0)));
           }},
          {"last year's log, its first lines, in a spelling that comes first, and this year's renamed",
           [&](const QString& ext, LogNameForm form) {
               const QByteArray bytes = readBytes(folder() + name(ext, Day2, form, upper));
               const QString last = name(ext, Day2, form, capital);
               writeBytes(folder() + last, bytes.left(bytes.indexOf("\r\n", bytes.size() / 2) + 2));
               ASSERT_TRUE(
                   LogWriter::setLastWrite(folder() + last, QDateTime(Day2.addYears(-1), QTime(23, 0))));
               rename(name(ext, Day2, form, upper), name(ext, Day2, form, lower));
           }},
          {"this year's log grown",
           [&](const QString& ext, LogNameForm form) {
               write(ext, Day2, form, lower, dayLines(ext, true), QDateTime(Day2, QTime(23, 30)));
           }}}},
        {"a copy dated last year beside the log, then the log removed",
         {LogNameForm::Old, LogNameForm::New},
         {{"the log loaded",
           [&](const QString& ext, LogNameForm form) {
               otherKind(ext, form, Day1);
               write(ext, Day1, form, upper, dayLines(ext, true), QDateTime(Day1, QTime(23, 30)));
           }},
          {"a copy in another spelling, dated last year",
           [&](const QString& ext, LogNameForm form) {
               const QString copy = folder() + name(ext, Day1, form, lower);
               ASSERT_TRUE(QFile::copy(folder() + name(ext, Day1, form, upper), copy));
               ASSERT_TRUE(LogWriter::setLastWrite(
                   copy, QDateTime(Day1.addYears(-1), QTime(18, 0), QTimeZone::utc())));
           }},
          {"the log removed",
           [&](const QString& ext, LogNameForm form) {
               ASSERT_TRUE(QFile::remove(folder() + name(ext, Day1, form, upper)));
           }}}},
        {"a grown copy beside the log, renamed to come first",
         {LogNameForm::New, LogNameForm::Old},
         {{"the log and a grown copy in another spelling loaded",
           [&](const QString& ext, LogNameForm form) {
               otherKind(ext, form, Day1);
               write(ext, Day1, form, capital, dayLines(ext, false), QDateTime(Day1, QTime(23, 0)));
               write(ext, Day1, form, lower, dayLines(ext, true), QDateTime(Day1, QTime(23, 30)));
           }},
          {"the grown copy renamed to the spelling that comes first",
           [&](const QString& ext, LogNameForm form) {
               rename(name(ext, Day1, form, lower), name(ext, Day1, form, upper));
           }}}},
    };
    for (const auto& c : cases) {
        for (const LogNameForm form : c.forms) {
            for (const QString& extension : {u"QVL"_s, u"QVT"_s}) {
                SCOPED_TRACE(u"%1 (%2 %3 log)"_s
                                 .arg(QString::fromLatin1(c.name),
                                      form == LogNameForm::New ? u"new-form"_s : u"old-form"_s, extension)
                                 .toStdString());
                newNetwork();
                for (const Step& step : c.steps) {
                    SCOPED_TRACE(step.what);
                    step.change(extension, form);
                    for (int run = 1; run <= 2; ++run) {
                        SCOPED_TRACE(run == 1 ? "first update" : "second update");
                        update();
                        EXPECT_EQ(tableDifferences(freshCreate(), historyContents(history())).toStdString(),
                                  "")
                            << notes().join(u' ').toStdString();
                    }
                }
                EXPECT_EQ(update().load.logsRead, 0) << "every log is as noted";
            }
        }
    }
}
