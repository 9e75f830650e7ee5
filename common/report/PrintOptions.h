#pragma once

#include "common/Result.h"

#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QProgressDialog;
class QWidget;

namespace qv {

// What a caller asks of a printout. Margins are in points (1/72 inch); left and right margins
// stay as the device has them.
struct PrintOptions
{
    static constexpr double OneInch = 72.0;

    QString jobName;
    QString abortText; // the text of the progress window whose Cancel aborts the job
    double topMargin = OneInch;
    double bottomMargin = OneInch;
    bool colour = true;
};

// The error of a print job that the user cancelled, so that callers can tell it from a failure.
inline const QString PrintCancelled = QStringLiteral("Printing was cancelled");

// Told the page being painted and the page count; returns false to cancel the job.
using PrintProgress = std::function<bool(int page, int pageCount)>;

// Applies the options to the device: top and bottom margins, and for a printer the job name and
// the colour mode.
void preparePrintDevice(QPagedPaintDevice& device, const PrintOptions& options);

// Runs a print job (a painting of the whole printout on the device it is given) on the device.
// Into a PDF file the job paints through a checked replacement of the file (FileReplacement):
// every byte it writes is checked, a page is not started once a write has failed, and the new file
// replaces the chosen one only once it was written whole. When the job fails or is cancelled an
// existing file stays as it was and the new one goes. Every failure but a cancel names the file or
// the printer; a write the system refused gives the system's reason ("Cannot write <file>: No
// space left on device").
Status runPrintJob(QPagedPaintDevice& device, const std::function<Status(QPagedPaintDevice& target)>& job);

// The PDF file the print dialog proposes: name (an analysis name; "Report" when empty) with one
// ".pdf", in the folder of the PDF file last printed to in this run, else in folder.
QString proposedPdfPath(const QString& name, const QString& folder);

// A progress window showing options.abortText with a Cancel button, for one print job. Cancel
// stops the job before its next page and asks the printer to abort (which Qt's print engines on
// Linux cannot do once pages are painted).
class PrintProgressWindow
{
public:
    PrintProgressWindow(QPagedPaintDevice& device, const PrintOptions& options, QWidget* parent);
    ~PrintProgressWindow();

    PrintProgress progress();

private:
    QPagedPaintDevice& m_device;
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace qv
