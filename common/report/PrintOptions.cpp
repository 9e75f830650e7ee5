#include "PrintOptions.h"

#include <QApplication>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPrinter>
#include <QProgressDialog>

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
