#include "common/ui/SaveFileDialog.h"

#include "common/ui/QtPrompter.h"
#include "tests/support/FileBytes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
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

// A print into a file the check refuses: the refusal is shown and the printer dialog opens again
// with that file; cancelled there, nothing is printed.
TEST(QtPrompter, APrintIntoARefusedFileOpensThePrinterDialogAgainWithTheName)
{
    QTemporaryDir dir;
    const QString refused = dir.filePath(u"MASTER.pdf"_s);
    QStringList offered; // the file each printer dialog offered
    int dialogs = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->accept();
            return;
        }
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        if (!dialog || !dialog->isVisible() || dialog->property("seen").toBool())
            return;
        dialog->setProperty("seen", true);
        ++dialogs;
        auto* file = dialog->findChild<QLineEdit*>(u"filename"_s);
        offered.append(file ? file->text() : QString());
        if (dialogs == 1)
            dialog->accept();
        else
            dialog->reject();
    });
    driver.start(10);

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(refused);
    QStringList checked;
    qv::SaveChoiceCheck check{{},
                              [&](const QString& file) {
                                  checked.append(file);
                                  return qv::Status::failure(file + u" is the site's user database; choose "
                                                                    u"another name."_s);
                              },
                              qv::PromptKind::Exclamation,
                              u"Vexlor"_s};
    qv::QtPrompter prompter;
    EXPECT_FALSE(prompter.choosePrinter(printer, {}, check));
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(checked, QStringList{refused});
    EXPECT_EQ(offered, (QStringList{refused, refused}));
    EXPECT_FALSE(QFileInfo::exists(refused));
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
