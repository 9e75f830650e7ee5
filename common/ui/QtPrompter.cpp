#include "QtPrompter.h"

#include "SaveFileDialog.h"
#include "frmMessage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace qv {

QString MessageBoxText(const QString& text)
{
    QString result = text;
    result.replace(u"\r\n"_s, u"\n"_s);
    result.replace(u'\r', u'\n');
    return result;
}

namespace {

// The patterns of one filter ("*.GRP *.MDB"), each followed by its other-case forms.
QString bothCasePatterns(const QString& patterns)
{
    QStringList result;
    const QStringList list = patterns.split(u' ', Qt::SkipEmptyParts);
    for (const QString& pattern : list) {
        for (const QString& form : {pattern, pattern.toUpper(), pattern.toLower()})
            if (!result.contains(form))
                result.append(form);
    }
    return result.join(u' ');
}

} // namespace

QString BothCaseFilter(const QString& filter)
{
    if (filter.isEmpty())
        return filter;
    // Same reading as Qt's: the patterns are the text in the last parentheses of each filter,
    // or the whole filter when it has none.
    static const QRegularExpression patternsInParentheses(u"^(.*)\\(([^()]*)\\)\\s*$"_s);
    QStringList filters = filter.split(u";;"_s);
    for (QString& one : filters) {
        const QRegularExpressionMatch m = patternsInParentheses.match(one);
        if (m.hasMatch())
            one = m.captured(1) + u'(' + bothCasePatterns(m.captured(2)) + u')';
        else
            one = bothCasePatterns(one);
    }
    return filters.join(u";;"_s);
}

namespace {

QMessageBox::Icon iconOf(PromptKind kind)
{
    switch (kind) {
    case PromptKind::Information:
        return QMessageBox::Information;
    case PromptKind::Exclamation:
        return QMessageBox::Warning;
    case PromptKind::Critical:
        return QMessageBox::Critical;
    case PromptKind::Question:
        return QMessageBox::Question;
    case PromptKind::Plain:
        return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

// The buttons of a box and the one that is the default (the first, as the old boxes had it).
std::pair<QMessageBox::StandardButtons, QMessageBox::StandardButton> buttonsOf(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::Ok:
        return {QMessageBox::Ok, QMessageBox::Ok};
    case PromptButtons::OkCancel:
        return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok};
    case PromptButtons::YesNo:
        return {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
    case PromptButtons::YesNoCancel:
        return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes};
    }
    return {QMessageBox::Ok, QMessageBox::Ok};
}

int answerOf(QMessageBox::StandardButton button, PromptButtons buttons)
{
    switch (button) {
    case QMessageBox::Ok:
        return AnswerOk;
    case QMessageBox::Yes:
        return AnswerYes;
    case QMessageBox::No:
        return AnswerNo;
    case QMessageBox::Cancel:
        return AnswerCancel;
    default:
        // Closed without a button: the box's way out.
        switch (buttons) {
        case PromptButtons::Ok:
            return AnswerOk;
        case PromptButtons::YesNo:
            return AnswerNo;
        case PromptButtons::OkCancel:
        case PromptButtons::YesNoCancel:
            return AnswerCancel;
        }
        return AnswerCancel;
    }
}

} // namespace

int QtPrompter::message(PromptKind kind, const QString& title, const QString& text, PromptButtons buttons)
{
    return messageWithDetails(kind, title, text, QString(), buttons);
}

int QtPrompter::messageWithDetails(PromptKind kind, const QString& title, const QString& text,
                                   const QString& details, PromptButtons buttons)
{
    const auto [standardButtons, defaultButton] = buttonsOf(buttons);
    QMessageBox box(iconOf(kind), title, MessageBoxText(text), standardButtons, owner());
    box.setDefaultButton(defaultButton);
    if (!details.isEmpty())
        box.setDetailedText(MessageBoxText(details));
    QApplication::beep();
    box.exec();
    return answerOf(box.standardButton(box.clickedButton()), buttons);
}

QString QtPrompter::openFileName(const QString& title, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(owner(), title, folder, BothCaseFilter(filter));
}

QString QtPrompter::saveFileName(const QString& title, const QString& folder, const QString& filter,
                                 OverwriteQuestion overwrite, const SaveChoiceCheck& check)
{
    SaveFileDialog dialog(owner(), title, folder, filter, overwrite, check);
    return dialog.exec() == QDialog::Accepted ? dialog.chosen() : QString();
}

QWidget* QtPrompter::owner() const
{
    if (frmMessage* wait = WaitMessageWindow(); wait && wait->isVisible())
        return wait;
    QWidget* active = QApplication::activeWindow();
    if (active && active->windowType() == Qt::Window &&
        active->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return active;
    return m_parent;
}

QString QtPrompter::folderName(const QString& title, const QString& folder)
{
    return QFileDialog::getExistingDirectory(owner(), title, folder);
}

namespace {

// What the printer dialog ends with when the user chose to print into a PDF file.
constexpr int PdfFileChosen = QDialog::Accepted + 1;

// The file a PDF is printed into for the name chosen: a name without an extension gets ".pdf".
QString withPdfExtension(const QString& chosen)
{
    const QString name = chosen.trimmed();
    return QFileInfo(name).fileName().contains(u'.') ? name : name + u".pdf"_s;
}

} // namespace

bool QtPrompter::choosePrinter(QPrinter& printer, PrintDialogOptions options, const SaveChoiceCheck& check)
{
    for (;;) {
        // Qt's printer dialog opens the file it prints into for writing as the user confirms it
        // (making it, or waiting for good on a named pipe), before the program can judge the name.
        // So it chooses among printers alone; a PDF file is chosen in the program's save dialog,
        // which judges the name before the dialog closes, and the print writes it through the file
        // layer, which judges it again.
        QPrintDialog dialog(&printer, owner());
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, options.pageRange);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, options.selection);
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly)) {
            QPushButton* pdf = buttons->addButton(PdfFileButtonText, QDialogButtonBox::ActionRole);
            QObject::connect(pdf, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(PdfFileChosen); });
            // Without a printer, a PDF file is the one place to print to.
            if (QPushButton* print = buttons->button(QDialogButtonBox::Ok))
                print->setEnabled(!QPrinterInfo::availablePrinterNames().isEmpty());
        }
        const int chosen = dialog.exec();
        if (chosen == QDialog::Rejected)
            return false;
        if (chosen == QDialog::Accepted)
            return true; // a printer: the dialog left no file to print into

        const QString file = saveFileName(PdfFileDialogTitle, options.pdfFile, u"PDF files (*.pdf)"_s,
                                          OverwriteQuestion::Ask,
                                          {withPdfExtension, check.check, check.kind, check.title});
        if (file.trimmed().isEmpty())
            continue; // back to the printer dialog
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(withPdfExtension(file));
        return true;
    }
}

} // namespace qv
