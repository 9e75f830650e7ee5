#include "PrintOptions.h"

#include "common/FileReplacement.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPagedPaintDevice>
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
    const QMarginsF margins = device.pageLayout().margins(QPageLayout::Point);
    device.setPageMargins(QMarginsF(margins.left(), options.topMargin, margins.right(), options.bottomMargin),
                          QPageLayout::Point);
}

namespace {

// A PDF file ends with its end-of-file marker; one cut short (a full disk) does not.
bool wholePdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 8)
        return false;
    file.seek(std::max<qint64>(0, file.size() - 1024));
    return file.readAll().contains("%%EOF");
}

QString& lastPdfFolder()
{
    static QString folder;
    return folder;
}

} // namespace

Status runPrintJob(QPagedPaintDevice& device, const std::function<Status()>& job)
{
    auto* printer = dynamic_cast<QPrinter*>(&device);
    const QString file = printer ? printer->outputFileName() : QString();
    if (file.isEmpty() || printer->outputFormat() != QPrinter::PdfFormat) {
        const Status printed = job();
        if (printed || printed.error() == PrintCancelled)
            return printed;
        const QString name = !file.isEmpty() ? QDir::toNativeSeparators(file)
                             : printer       ? printer->printerName()
                                             : QString();
        return Status::failure(name.isEmpty() ? u"Cannot print: %1"_s.arg(printed.error())
                                              : u"Cannot print to %1: %2"_s.arg(name, printed.error()));
    }

    const QFileInfo target(file);
    lastPdfFolder() = target.absolutePath();
    if (!target.absoluteDir().exists())
        return Status::failure(u"Cannot print to %1: the folder %2 does not exist"_s.arg(
            QDir::toNativeSeparators(file), QDir::toNativeSeparators(target.absolutePath())));
    if (target.isDir())
        return Status::failure(u"Cannot print to %1: a folder has that name"_s.arg(QDir::toNativeSeparators(file)));
    // The printer writes into the checked replacement's temporary file, which is synced, checked
    // and put in place only when the printout is whole.
    FileReplacement part(file);
    if (const Status opened = part.open(); !opened)
        return Status::failure(u"Cannot print to %1: %2"_s.arg(QDir::toNativeSeparators(file), opened.error()));
    printer->setOutputFileName(part.temporaryPath());
    const Status printed = job();
    printer->setOutputFileName(file);
    if (!printed) {
        if (printed.error() == PrintCancelled)
            return printed;
        return Status::failure(u"Cannot print to %1: %2"_s.arg(QDir::toNativeSeparators(file), printed.error()));
    }
    if (!wholePdf(part.temporaryPath()))
        return Status::failure(u"Cannot print to %1: the file could not be written whole (the disk may be "
                               u"full); an earlier file of that name is unchanged"_s.arg(QDir::toNativeSeparators(file)));
    if (const Status done = part.commit(); !done)
        return Status::failure(u"Cannot print to %1: %2"_s.arg(QDir::toNativeSeparators(file), done.error()));
    return {};
}

QString proposedPdfPath(const QString& name, const QString& folder)
{
    QString base = name.trimmed();
    if (base.isEmpty())
        base = u"Report"_s;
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
        m_dialog->setValue(page - 1);
        QApplication::processEvents();
        if (!m_dialog->wasCanceled())
            return true;
        if (auto* printer = dynamic_cast<QPrinter*>(&m_device))
            printer->abort();
        return false;
    };
}

} // namespace qv
