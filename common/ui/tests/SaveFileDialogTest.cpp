#include "common/ui/SaveFileDialog.h"

#include "common/ui/QtPrompter.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PrintChoiceDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Answers every message box that opens while it lives, pressing the queued buttons in turn (a box
// beyond them is closed), and keeps what each box showed and which window it was shown over.
class BoxAnswers
{
public:
    explicit BoxAnswers(QStringList buttons) : m_buttons(std::move(buttons))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(10);
    }

    QStringList texts;
    QList<QWidget*> owners;

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        texts.append(box->text());
        owners.append(box->parentWidget());
        const QString press = m_buttons.isEmpty() ? QString() : m_buttons.takeFirst();
        for (QAbstractButton* b : box->buttons()) {
            if (b->text().remove(u'&') == press) {
                b->click();
                return;
            }
        }
        box->reject();
    }

    QStringList m_buttons;
    QTimer m_timer;
};

} // namespace

// The real save dialog checks the settled name when Save is pressed: a refusal is shown over it
// and it stays open with the name; the question about an existing file comes only after the
// check, and No keeps it open too.
TEST(SaveFileDialog, ConfirmingANameChecksItBeforeTheDialogCloses)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    qv::test::writeBytes(folder + u"taken.CSV"_s, "an earlier export\r\n");
    qv::test::writeBytes(folder + u"site.CSV"_s, "SQLite format 3");
    const struct
    {
        const char* name;
        QString typed;
        QStringList press; // the buttons of the boxes, in turn
        QStringList shown; // the boxes' texts
        bool closes;
    } cases[] = {
        {"refused: the refusal alone, no question first",
         u"site"_s,
         {u"OK"_s},
         {folder + u"site.CSV is the site's user database; choose another name."_s},
         false},
        {"existing, not replaced",
         u"taken"_s,
         {u"No"_s},
         {folder + u"taken.CSV already exists.\nDo you want to replace it?"_s},
         false},
        {"existing, replaced",
         u"taken"_s,
         {u"Yes"_s},
         {folder + u"taken.CSV already exists.\nDo you want to replace it?"_s},
         true},
        {"new", u"report"_s, {}, {}, true},
        {"a dot: no extension", u"report.tab"_s, {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList checked;
        qv::SaveChoiceCheck check{
            [](const QString& chosen) {
                return chosen.contains(u'.') ? chosen : QString(chosen + u".CSV"_s);
            },
            [&](const QString& path) {
                checked.append(path);
                return path.endsWith(u"site.CSV"_s)
                           ? qv::Status::failure(path +
                                                 u" is the site's user database; choose another name."_s)
                           : qv::Status();
            },
            qv::PromptKind::Exclamation, u"Pellaxis"_s};
        qv::SaveFileDialog dialog(nullptr, u"Export Log File Report"_s, dir.path(),
                                  u"Comma delimited files (*.csv)"_s, qv::OverwriteQuestion::Ask, check);
        dialog.open();
        dialog.selectFile(folder + c.typed);
        {
            BoxAnswers answers(c.press);
            dialog.accept();
            EXPECT_EQ(answers.texts, c.shown);
            for (QWidget* owner : answers.owners)
                EXPECT_EQ(owner, &dialog) << "shown over the dialog";
        }
        const QString settled = QString(folder + c.typed) + (c.typed.contains(u'.') ? QString() : u".CSV"_s);
        EXPECT_EQ(checked, QStringList{settled});
        EXPECT_EQ(dialog.isVisible(), !c.closes);
        EXPECT_EQ(dialog.result(), c.closes ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(dialog.chosen(), folder + c.typed) << "the name stays for another choice";
        if (!c.closes) {
            // The user's next choice, a name the check lets through, closes the dialog.
            dialog.selectFile(folder + u"other"_s);
            BoxAnswers none({});
            dialog.accept();
            EXPECT_TRUE(none.texts.isEmpty());
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.chosen(), folder + u"other"_s);
        }
    }
    EXPECT_EQ(qv::test::readBytes(folder + u"site.CSV"_s), QByteArray("SQLite format 3"));
}

// The printer dialog offers printers alone (Qt's own print into a file opens the file before any
// check); its "PDF File..." opens the save dialog, proposing the caller's file. A name the check
// refuses is shown there and the dialog stays open; the next one, ".pdf" added, is the printer's
// PDF file. A cancelled save dialog goes back to the printer dialog.
TEST(QtPrompter, APdfFileIsChosenInTheSaveDialogThroughItsCheck)
{
    QTemporaryDir dir;
    const QString refused = dir.filePath(u"MASTER.pdf"_s);
    QStringList checked;
    qv::SaveChoiceCheck check{{},
                              [&](const QString& file) {
                                  checked.append(file);
                                  return file == refused ? qv::Status::failure(
                                                               file + u" is the site's user database; choose "
                                                                      u"another name."_s)
                                                         : qv::Status();
                              },
                              qv::PromptKind::Exclamation,
                              u"Vexlor"_s};
    qv::QtPrompter prompter;
    {
        QPrinter printer;
        const qv::test::PrintChoiceDriver driver({refused, dir.filePath(u"Weekly"_s)});
        ASSERT_TRUE(prompter.choosePrinter(printer, {.pdfFile = dir.filePath(u"Report.pdf"_s)}, check));
        EXPECT_EQ(driver.printerDialogs, 1);
        EXPECT_FALSE(driver.printToFileOffered);
        EXPECT_EQ(driver.saveTitles, QStringList{qv::PdfFileDialogTitle});
        EXPECT_EQ(driver.proposed, QStringList{dir.filePath(u"Report.pdf"_s)});
        EXPECT_EQ(driver.boxes, QStringList{refused + u" is the site's user database; choose another name."_s});
        EXPECT_EQ(checked, (QStringList{refused, dir.filePath(u"Weekly.pdf"_s)}));
        EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(printer.outputFileName(), dir.filePath(u"Weekly.pdf"_s));
    }
    {
        // Cancelled in the save dialog, then in the printer dialog: nothing is chosen.
        QPrinter printer;
        const qv::test::PrintChoiceDriver driver({refused});
        EXPECT_FALSE(prompter.choosePrinter(printer, {.pdfFile = refused}, check));
        EXPECT_EQ(driver.printerDialogs, 2);
        EXPECT_EQ(driver.saveTitles.size(), 1);
        EXPECT_TRUE(printer.outputFileName().isEmpty());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A folder given with a file name opens that folder and proposes the name (the user list's
// QVUSERS.PRN in the program folder).
TEST(SaveFileDialog, AFileNameGivenWithTheFolderIsProposed)
{
    QTemporaryDir dir;
    qv::SaveFileDialog dialog(nullptr, u"Select a File To Export To"_s, dir.filePath(u"QVUSERS.PRN"_s),
                              u"Comma-Delimited Files (*.prn)"_s, qv::OverwriteQuestion::Ask, {});
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(dialog.chosen(), dir.filePath(u"QVUSERS.PRN"_s));
    EXPECT_EQ(dialog.nameFilters(), QStringList{u"Comma-Delimited Files (*.prn *.PRN)"_s});
}
