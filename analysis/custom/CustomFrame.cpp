/*
 * Builds the shared parts of the additional analysis reports: it reads the chosen group files
 * before anything is written, checks a result group's name, and provides a CustomFrame that writes
 * head rows, group lines, head formatting, progress, previews and logos into a report grid. A
 * CustomFrame keeps references to the grid, the options and the progress callback, so all three
 * must outlive it. Builders call its steps in their own row order and keep the current row
 * themselves. m_done counts members over the whole build, and memberDone turns that count into a
 * percentage.
 */
#include "CustomFrame.h"

#include "common/files/FileOpen.h"
#include "common/files/Paths.h"
#include "common/ui/PictureFile.h"
#include "common/report/PreviewFiles.h"
#include "common/report/ReportFrame.h"
#include "common/report/ReportGrid.h"

#include <QDir>
#include <QImage>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

const QColor Navy(0, 0, 128);

} // namespace

// Each name gives one ChosenGroup, in the order given. members stays empty when no file of that
// name is there, so only that group's "Group:" line appears. Anything else found at the name, or a
// file that cannot be opened or read, fails the whole read and names the path and the reason.
qv::Expected<QList<ChosenGroup>> readChosenGroups(const QString& netDir, const QStringList& names)
{
    QList<ChosenGroup> groups;
    for (const QString& name : names) {
        ChosenGroup group{name, std::nullopt};
        const auto path = qv::resultGroupPath(netDir, name);
        const qv::NameLook there = path ? qv::lookAtName(*path, qv::LinkAtName::Follow) : qv::NameLook{ENOENT, {}, {}};
        if (!there.file() && !there.nothing())
            return qv::Status::failure(u"The group file %1 cannot be read, so no report is built.\r%2"_s.arg(
                QDir::toNativeSeparators(*path), there.refusal()));
        if (there.file()) {
            auto file = qv::GroupFile::open(*path, qv::Database::Access::ReadOnly);
            // An open failure is passed on as the members result, so one check covers both the
            // open and the read.
            auto members = file ? file.value().membersInTableOrder() : file.status();
            if (!members)
                return qv::Status::failure(u"The group file %1 cannot be read, so no report is built.\r%2"_s.arg(
                    QDir::toNativeSeparators(*path), members.error()));
            // A file that is there always sets members, even when the list it read is empty.
            group.members = std::move(members).value();
        }
        groups.append(std::move(group));
    }
    return groups;
}

// Groups with no file count 0. For example, groups of 3 and 5 members plus one without a file give
// 8, which is the total that memberDone divides by.
int memberTotal(const QList<ChosenGroup>& groups)
{
    int total = 0;
    for (const ChosenGroup& group : groups)
        total += group.members ? int(group.members->size()) : 0;
    return total;
}

// A blank or all-whitespace name gives an empty string, meaning no result group. Otherwise the
// path check must pass, and the trimmed name is returned. The path is checked with the name as
// given, before trimming.
qv::Expected<QString> checkedResultGroup(const QString& netDir, const QString& name)
{
    if (name.trimmed().isEmpty())
        return QString();
    const auto path = qv::resultGroupPath(netDir, name);
    if (!path)
        return path.status();
    return name.trimmed();
}

CustomFrame::CustomFrame(qv::ReportGrid& grid, const CustomFrameOptions& options,
                         const CustomProgress& progress)
    : m_grid(grid), m_options(options), m_progress(progress)
{
}

// With place false, nothing is drawn, but row 1 is still kept free so that endLogos can fill it
// later. When the picture is placed, row 1's height and column 2's width follow its size.
int CustomFrame::headLogo(bool place)
{
    if (!m_options.logo())
        return 1;
    if (place) {
        m_grid.setPicture(2, 1, qv::pictureOrNone(m_options.logoPath), qv::PictureAlign::Left);
        m_grid.setRowHeight(1, m_grid.contentHeight(2, 1));
        m_grid.setColWidth(2, m_grid.contentWidth(2, 1));
    }
    return 2;
}

void CustomFrame::writeTitle(int row, const QString& defaultTitle)
{
    m_grid.setText(2, row, m_options.reportTitle.isEmpty() ? defaultTitle : m_options.reportTitle);
}

// This method is static, so it can be called with options alone. Without an active language the
// result is only "Printed <date>". With one, the user name is added, the date names may be
// translated, and " of <company>" is added only when the company is not blank.
QString CustomFrame::headLine(const CustomFrameOptions& options)
{
    if (!options.subTitle.isEmpty())
        return options.subTitle;
    if (!options.language.active())
        return u"Printed "_s + options.printDate;
    const qv::Language& language = options.language;
    QString line = language.text(65, u"Printed"_s) + u' ' + options.printDate + u' ' +
                   language.text(189, u"User:"_s) + u' ' + options.userName.trimmed();
    if (options.translateDateNames)
        line = options.translateDateNames(line);
    const QString company = options.company.trimmed();
    if (!company.isEmpty())
        line += u' ' + language.text(158, u"of"_s) + u' ' + company;
    return line;
}

void CustomFrame::writeHeadLine(int row)
{
    m_grid.setText(2, row, headLine(m_options));
}

void CustomFrame::writeGroupLine(int row, const QString& name)
{
    m_grid.setText(2, row, u"Group: "_s + name);
    if (m_options.boldHeaders)
        m_grid.setBold(qv::GridBlock::cell(2, row), true);
}

// The percentage is integer division capped at 100; for example, 3 of 8 members gives 37. Nothing
// is reported when there is no callback or total is 0, but m_done still counts.
void CustomFrame::memberDone(int total)
{
    ++m_done;
    if (m_progress && total > 0)
        m_progress(std::min(100, m_done * 100 / total));
}

// The colour and bold cover every head row, but the underline goes only under the last one.
void CustomFrame::formatHead(int headRow, int cols)
{
    const qv::GridBlock head{1, 1, cols, headRow};
    m_grid.setForeground(head, Navy);
    if (m_options.boldHeaders)
        m_grid.setBold(head, true);
    m_grid.setUnderline({1, headRow, cols, headRow}, true);
}

qv::Status CustomFrame::savePreviews(const qv::ReportGraph* graph)
{
    return qv::savePreviews(m_options.netDir, m_options.reportName, m_options.site, m_grid, graph);
}

// This does nothing unless the logo is on and the "-2" file exists. The "-2" picture is placed in
// column 3 first, then the main logo goes back into column 2. Row 1 ends at the main logo's height
// because that is set last.
void CustomFrame::endLogos()
{
    if (!m_options.logo())
        return;
    const QString second = qv::logoPartPath(m_options.logoPath, u"-2"_s);
    if (!qv::lookAtName(second).file())
        return;
    m_grid.setPicture(3, 1, qv::pictureOrNone(second), qv::PictureAlign::Left);
    m_grid.setRowHeight(1, m_grid.contentHeight(3, 1));
    m_grid.setColWidth(2, m_grid.contentWidth(3, 1));
    m_grid.setPicture(2, 1, qv::pictureOrNone(m_options.logoPath), qv::PictureAlign::Left);
    m_grid.setRowHeight(1, m_grid.contentHeight(2, 1));
    if (m_grid.contentWidth(2, 1) > m_grid.colWidth(3))
        m_grid.setColWidth(3, m_grid.contentWidth(2, 1));
}

} // namespace pellaxis
