/*
 * Prepares paged devices for a printout and runs the print job on them. A printer or a non-PDF
 * output gets the device itself. A PDF file output goes through a FileReplacement that
 * CheckedPdfWriter paints into, and the file is committed only after the job succeeds. The last
 * PDF target's folder is kept for the run and read back by proposedPdfPath, and
 * PrintProgressWindow hands the job a callback that drives a modal progress dialog.
 */
#include "PrintOptions.h"

#include "common/files/FileReplacement.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPrinter>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

namespace qv {

void preparePrintDevice(QPagedPaintDevice& device, const PrintOptions& options)
{
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) {
        printer->setFullPage(false);
        printer->setDocName(options.jobName);
        printer->setColorMode(options.colour ? QPrinter::Color : QPrinter::GrayScale);
    }
    // Only top and bottom are replaced: left and right are read back from the device's current
    // layout, in points, so they keep their values.
    const QMarginsF margins = device.pageLayout().margins(QPageLayout::Point);
    device.setPageMargins(QMarginsF(margins.left(), options.topMargin, margins.right(), options.bottomMargin),
                          QPageLayout::Point);
}

namespace {

QString& lastPdfFolder()
{
    // A function-local static is remembered for the whole run and shared by runPrintJob, which
    // sets it, and proposedPdfPath, which reads it.
    static QString folder;
    return folder;
}

// The PDF of a printer that prints to a file, written through a checked replacement of the file
// with the printer's page layout, resolution and names. A page is not started once a write has
// failed.
class CheckedPdfWriter : public QPdfWriter
{
public:
    CheckedPdfWriter(FileReplacement& file, const QPrinter& printer)
        : QPdfWriter(&file.device()), m_file(file)
    {
        setTitle(printer.docName());
        setCreator(printer.creator());
        setPdfVersion(printer.pdfVersion());
        setResolution(printer.resolution());
        setPageLayout(printer.pageLayout());
    }

    // Checking the replacement's status first means a write that already failed stops further
    // pages instead of painting into a broken file.
    bool newPage() override { return m_file.status().ok() && QPdfWriter::newPage(); }

private:
    FileReplacement& m_file;
};

} // namespace

Status runPrintJob(QPagedPaintDevice& device, const std::function<Status(QPagedPaintDevice& target)>& job)
{
    auto* printer = dynamic_cast<QPrinter*>(&device);
    const QString file = printer ? printer->outputFileName() : QString();
    // A null printer leaves file empty, so the first test short-circuits before printer is
    // dereferenced.
    if (file.isEmpty() || printer->outputFormat() != QPrinter::PdfFormat) {
        const Status printed = job(device);
        // A cancel is returned unchanged so that callers can compare its error with
        // PrintCancelled.
        if (printed || printed.error() == PrintCancelled)
            return printed;
        const QString name = !file.isEmpty() ? QDir::toNativeSeparators(file)
                             : printer       ? printer->printerName()
                                             : QString();
        return Status::failure(name.isEmpty() ? u"Cannot print: %1"_s.arg(printed.error())
                                              : u"Cannot print to %1: %2"_s.arg(name, printed.error()));
    }

    const QFileInfo target(file);
    // The folder is remembered before the checks below, so a refused target's folder is still
    // proposed next time.
    lastPdfFolder() = target.absolutePath();
    if (!target.absoluteDir().exists())
        return Status::failure(u"Cannot print to %1: the folder %2 does not exist"_s.arg(
            QDir::toNativeSeparators(file), QDir::toNativeSeparators(target.absolutePath())));
    if (target.isDir())
        return Status::failure(u"Cannot print to %1: a folder has that name"_s.arg(QDir::toNativeSeparators(file)));
    FileReplacement part(file);
    if (const Status opened = part.open(); !opened)
        return opened;
    Status printed;
    {
        CheckedPdfWriter pdf(part, *printer);
        printed = job(pdf);
    }
    if (printed.error() == PrintCancelled)
        return printed;
    // A write the system refused is the reason, whatever the job made of it (a page it could
    // not start).
    if (!part.status())
        return part.status();
    if (!printed)
        return Status::failure(
            u"Cannot print to %1: %2"_s.arg(QDir::toNativeSeparators(file), printed.error()));
    // Only here does the new file take the chosen name; every earlier return leaves part
    // uncommitted.
    return part.commit();
}

QString proposedPdfPath(const QString& name, const QString& folder)
{
    QString base = name.trimmed();
    if (base.isEmpty())
        base = u"Report"_s;
    // Points go before the suffix test: "Sales.pdf." becomes "Sales.pdf", then "Sales", and the
    // result ends in "Sales.pdf".
    while (base.endsWith(u'.'))
        base.chop(1);
    if (base.endsWith(u".pdf"_s, Qt::CaseInsensitive))
        base.chop(4);
    const QString where = lastPdfFolder().isEmpty() ? folder : lastPdfFolder();
    return QDir(where).filePath(base + u".pdf"_s);
}

PrintProgressWindow::PrintProgressWindow(QPagedPaintDevice& device, const PrintOptions& options,
                                         QWidget* parent)
    : m_device(device), m_dialog(std::make_unique<QProgressDialog>(parent))
{
    m_dialog->setWindowTitle(options.jobName);
    m_dialog->setLabelText(options.abortText);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(0);
}

PrintProgressWindow::~PrintProgressWindow() = default;

PrintProgress PrintProgressWindow::progress()
{
    return [this](int page, int pageCount) {
        m_dialog->setMaximum(pageCount);
        // The value is the count of finished pages: page 1 of 4 shows 0, and page 4 shows 3.
        m_dialog->setValue(page - 1);
        // Processing events here lets the Cancel click reach the dialog while the job runs.
        QApplication::processEvents();
        if (!m_dialog->wasCanceled())
            return true;
        if (auto* printer = dynamic_cast<QPrinter*>(&m_device))
            printer->abort();
        return false;
    };
}

} // namespace qv
