#pragma once

// Drives the programs' real printer choice (qv::QtPrompter::choosePrinter) from a timer, as a user
// would: the printer dialog, the save dialog of a print into a PDF file and the boxes shown over it.
#include "common/ui/QtPrompter.h"
#include "common/ui/SaveFileDialog.h"
#include "tests/support/StandingAtName.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

namespace qv::test {

// While it lives: in each printer dialog it presses "PDF File..." as long as names are left, else
// Cancel; in the save dialog that opens it types the names in turn and presses Save each time, and
// cancels it once they are used up; every message box is answered with its default button (OK, or
// Yes to replace a file). Keeps what the dialogs and boxes showed.
class PrintChoiceDriver
{
public:
    explicit PrintChoiceDriver(QStringList names) : m_names(std::move(names))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { step(); });
        m_timer.start(10);
    }

    int printerDialogs = 0;
    bool printToFileOffered = false; // whether a printer dialog offered Qt's own print into a file
    bool pdfButtonFound = true;      // whether every printer dialog had the "PDF File..." button
    QStringList saveTitles;          // the title of each save dialog
    QStringList proposed;            // the name each save dialog proposed as it opened
    QStringList boxes;               // the texts of the message boxes, in turn

private:
    void step()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.append(box->text());
            if (QPushButton* answer = box->defaultButton())
                answer->click();
            else
                box->reject();
            return;
        }
        if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
            if (dialog->property("seen").toBool())
                return;
            dialog->setProperty("seen", true);
            ++printerDialogs;
            auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            if (dialog->testOption(QAbstractPrintDialog::PrintToFile) || (file && file->isVisibleTo(dialog)))
                printToFileOffered = true;
            QAbstractButton* pdf = nullptr;
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                if (button->text() == qv::PdfFileButtonText)
                    pdf = button;
            if (!pdf)
                pdfButtonFound = false;
            if (pdf && !m_names.isEmpty())
                pdf->click();
            else
                dialog->reject();
            return;
        }
        auto* save = qobject_cast<qv::SaveFileDialog*>(modal);
        if (!save || m_typing)
            return;
        if (!save->property("seen").toBool()) {
            save->setProperty("seen", true);
            saveTitles.append(save->windowTitle());
            proposed.append(save->selectedFiles().value(0));
        }
        if (m_names.isEmpty()) {
            save->reject();
            return;
        }
        // Pressed from an event of its own: the boxes it opens are answered by this driver's timer,
        // which does not fire again while its own handler runs.
        m_typing = true;
        QTimer::singleShot(0, save, [this, save, name = m_names.takeFirst()] {
            // Typed into the name box, as a user does: the dialog's own selectFile leaves the box
            // as it is while it has the focus.
            if (auto* typed = save->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                typed->setText(name);
            else
                save->selectFile(name);
            save->accept();
            m_typing = false;
        });
    }

    QStringList m_names;
    QTimer m_timer;
    bool m_typing = false;
};

// What a program's print through the real dialogs shows when a PDF file is asked for at pdf, where
// standing (case at) stands, and the print is then cancelled: the printer dialog twice (again after
// the save dialog), no print to a file of its own, the save dialog once, what stands there named in
// one box (a folder is opened in the dialog instead), and nothing there changed.
inline void expectPdfChoiceRefused(const PrintChoiceDriver& driver, Standing at, const StandingAtName& standing,
                                   const QString& pdf)
{
    using namespace Qt::StringLiterals;
    EXPECT_EQ(driver.printerDialogs, 2) << "back to the printer dialog, and cancelled there";
    EXPECT_FALSE(driver.printToFileOffered);
    EXPECT_TRUE(driver.pdfButtonFound);
    EXPECT_EQ(driver.saveTitles, QStringList{qv::PdfFileDialogTitle});
    if (at == Standing::LinkToFolder) {
        // A folder named in the save dialog is opened there, as every folder is.
        EXPECT_TRUE(driver.boxes.isEmpty()) << driver.boxes.join(u'|').toStdString();
    } else {
        ASSERT_EQ(driver.boxes.size(), 1) << driver.boxes.join(u'|').toStdString();
        EXPECT_TRUE(driver.boxes[0].contains(pdf + u" is "_s + standing.kind()) ||
                    driver.boxes[0].contains(pdf + u": it is "_s + standing.kind()))
            << driver.boxes[0].toStdString();
    }
    EXPECT_TRUE(standing.changes().isEmpty()) << standing.changes().join(u'\n').toStdString();
}

} // namespace qv::test
