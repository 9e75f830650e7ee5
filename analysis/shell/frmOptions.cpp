/*
 * Builds the modeless Report/Graph Options window in code: a Report Options frame on the left and
 * a Graph Options frame on the right, above a Close button. The main window keeps one instance and
 * reads its checkboxes and text boxes directly through the public members. The main window also
 * calls EnableGroupDataOptions whenever it refreshes its step controls. Only the logo buttons
 * write into ProgramState, through LogoPath; every other choice stays in the widgets, which
 * survive because Close only hides the window.
 */
#include "frmOptions.h"

#include "common/Prompter.h"
#include "common/ui/PictureFile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pellaxis {

frmOptions::frmOptions(ProgramState& state, qv::Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_state(state), m_prompter(prompter)
{
    setObjectName(u"frmOptions"_s);
    setWindowTitle(u"Report/Graph Options"_s);
    // Modeless, so the main window stays usable while the options are open.
    setModal(false);

    // In frameOptions, index 0 is the report frame and index 1 the graph frame. SSFrame1 runs the
    // other way round: index 1 holds the report titles and index 0 the graph titles.
    frameOptions[0] = new QGroupBox(u"Report Options"_s, this);
    SSFrame1[1] = new QGroupBox(u"Titles"_s, frameOptions[0]);
    txtRptTitle = new QLineEdit(SSFrame1[1]);
    txtSubTitle = new QLineEdit(SSFrame1[1]);
    Label6[6] = new QLabel(u"Report Title:"_s, SSFrame1[1]);
    Label6[5] = new QLabel(u"Subtitle:"_s, SSFrame1[1]);
    auto* reportTitles = new QFormLayout(SSFrame1[1]);
    reportTitles->addRow(Label6[6], txtRptTitle);
    reportTitles->addRow(Label6[5], txtSubTitle);

    // chksummary entries 0, 1, 3 and 4 sit in the report frame and entry 2 in the graph frame. The
    // main window reads entry 4 to add the logo and entry 2 to allow the graph view.
    chksummary[0] = new QCheckBox(u"Display each user's data on report"_s, frameOptions[0]);
    chksummary[1] = new QCheckBox(u"Display users that fail all filters"_s, frameOptions[0]);
    chksummary[3] = new QCheckBox(u"Display headers in bold font"_s, frameOptions[0]);
    chksummary[4] = new QCheckBox(u"Display company logo on report"_s, frameOptions[0]);
    // Label6 indices follow no order: 6 and 5 head the report titles, 0 and 3 the graph titles, 1
    // the result group, 2 the logo and 4 the note.
    Label6[1] = new QLabel(u"Save users surviving your filters to this group:"_s, frameOptions[0]);
    txtResultGroup = new QLineEdit(frameOptions[0]);
    Label6[2] = new QLabel(u"Company Logo:"_s, frameOptions[0]);
    pctLogo = new QLabel(frameOptions[0]);
    pctLogo->setObjectName(u"pctLogo"_s);
    // The preview keeps a fixed 120 by 60 box with unscaled contents; cmdLogo_Click scales each
    // picture to the box, never the box to the picture.
    pctLogo->setFixedSize(120, 60);
    pctLogo->setFrameShape(QFrame::StyledPanel);
    pctLogo->setAlignment(Qt::AlignCenter);
    pctLogo->setScaledContents(false);
    cmdLogo[0] = new QPushButton(u"Select"_s, frameOptions[0]);
    cmdLogo[1] = new QPushButton(u"Clear"_s, frameOptions[0]);

    auto* logoButtons = new QVBoxLayout;
    logoButtons->addWidget(cmdLogo[0]);
    logoButtons->addWidget(cmdLogo[1]);
    logoButtons->addStretch(1);
    auto* logoRow = new QHBoxLayout;
    logoRow->addWidget(Label6[2], 0, Qt::AlignTop);
    logoRow->addWidget(pctLogo);
    logoRow->addLayout(logoButtons);
    logoRow->addStretch(1);
    auto* report = new QVBoxLayout(frameOptions[0]);
    report->addWidget(SSFrame1[1]);
    report->addWidget(chksummary[0]);
    report->addWidget(chksummary[1]);
    report->addWidget(chksummary[3]);
    report->addWidget(chksummary[4]);
    report->addWidget(Label6[1]);
    report->addWidget(txtResultGroup);
    report->addLayout(logoRow);
    report->addStretch(1);

    frameOptions[1] = new QGroupBox(u"Graph Options"_s, this);
    SSFrame1[0] = new QGroupBox(u"Titles"_s, frameOptions[1]);
    txtTitle = new QLineEdit(SSFrame1[0]);
    txtFootNote = new QLineEdit(SSFrame1[0]);
    Label6[0] = new QLabel(u"Graph Title:"_s, SSFrame1[0]);
    Label6[3] = new QLabel(u"Bottom Title:"_s, SSFrame1[0]);
    auto* graphTitles = new QFormLayout(SSFrame1[0]);
    graphTitles->addRow(Label6[0], txtTitle);
    graphTitles->addRow(Label6[3], txtFootNote);

    SSFrame2 = new QGroupBox(u"Universe"_s, frameOptions[1]);
    optUniverse[0] = new QRadioButton(u"Groups"_s, SSFrame2);
    optUniverse[1] = new QRadioButton(u"Users from first group"_s, SSFrame2);
    auto* universeGroup = new QButtonGroup(SSFrame2);
    universeGroup->addButton(optUniverse[0], 0);
    universeGroup->addButton(optUniverse[1], 1);
    // "Users from first group" is the default. The group data controls are enabled or disabled
    // only when EnableGroupDataOptions runs: on a universe click, or through the main window's
    // refresh.
    optUniverse[1]->setChecked(true);
    frameData = new QGroupBox(u"Group Data"_s, SSFrame2);
    optGroupData[0] = new QRadioButton(u"For each group, display totals from users"_s, frameData);
    optGroupData[1] = new QRadioButton(u"For each group, display averages of users"_s, frameData);
    optGroupData[2] = new QRadioButton(u"For each group, display count of users"_s, frameData);
    auto* dataGroup = new QButtonGroup(frameData);
    auto* dataLayout = new QVBoxLayout(frameData);
    // The button ids 0 to 2 equal the array indices, as they do for the universe group.
    for (int i = 0; i < 3; ++i) {
        dataGroup->addButton(optGroupData[i], i);
        dataLayout->addWidget(optGroupData[i]);
    }
    // Totals is the default group data choice.
    optGroupData[0]->setChecked(true);
    auto* universe = new QVBoxLayout(SSFrame2);
    universe->addWidget(optUniverse[0]);
    universe->addWidget(optUniverse[1]);
    universe->addWidget(frameData);

    SSFrame3 = new QGroupBox(u"Statistical Graphs"_s, frameOptions[1]);
    chkFrequency = new QCheckBox(u"Frequency Graph"_s, SSFrame3);
    lblResolution = new QLabel(u"Resolution:"_s, SSFrame3);
    txtResolution = new QLineEdit(u"10"_s, SSFrame3);
    // Resolution starts at 10, and the box is only as wide as six zeros in its font.
    txtResolution->setMaximumWidth(txtResolution->fontMetrics().horizontalAdvance(u"000000"_s));
    auto* statistical = new QHBoxLayout(SSFrame3);
    statistical->addWidget(chkFrequency);
    statistical->addStretch(1);
    statistical->addWidget(lblResolution);
    statistical->addWidget(txtResolution);

    chksummary[2] = new QCheckBox(u"Create graph with report"_s, frameOptions[1]);
    Label6[4] = new QLabel(u"Note:  You can change a very large set of graph options after the graph is "
                           u"created.  Use a right-mouse click on the graph when it's displayed to access "
                           u"these options."_s,
                           frameOptions[1]);
    Label6[4]->setWordWrap(true);
    auto* graph = new QVBoxLayout(frameOptions[1]);
    graph->addWidget(SSFrame1[0]);
    graph->addWidget(SSFrame2);
    graph->addWidget(SSFrame3);
    graph->addWidget(chksummary[2]);
    graph->addWidget(Label6[4]);
    graph->addStretch(1);

    cmdClose = new QPushButton(u"Close"_s, this);
    auto* frames = new QHBoxLayout;
    // Both frames get stretch factor 1, so they share the width equally as the window grows.
    frames->addWidget(frameOptions[0], 1);
    frames->addWidget(frameOptions[1], 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    auto* main = new QVBoxLayout(this);
    main->addLayout(frames, 1);
    main->addLayout(buttons);
    // The wrapped note takes more lines as the window narrows: the window keeps the size at which
    // every option has its full height.
    setMinimumSize(sizeHint());

    // The loop covers both logo buttons and both universe options. Each logo button passes its
    // index: 0 selects a logo and 1 clears it.
    connect(cmdClose, &QPushButton::clicked, this, &frmOptions::cmdClose_Click);
    for (int i = 0; i < 2; ++i) {
        connect(cmdLogo[i], &QPushButton::clicked, this, [this, i] { cmdLogo_Click(i); });
        connect(optUniverse[i], &QRadioButton::clicked, this, &frmOptions::optUniverse_Click);
    }
}

void frmOptions::cmdClose_Click()
{
    // Hides rather than closes, so every value stays in the controls for the next report.
    hide();
}

void frmOptions::optUniverse_Click()
{
    EnableGroupDataOptions();
}

void frmOptions::EnableGroupDataOptions()
{
    // Only optUniverse[0], "Groups", enables frameData and its three options; "Users from first
    // group" disables them.
    const bool groups = optUniverse[0]->isChecked();
    frameData->setEnabled(groups);
    for (QRadioButton* option : optGroupData)
        option->setEnabled(groups);
}

void frmOptions::cmdLogo_Click(int index)
{
    // Clearing empties both the preview and LogoPath, the path runGenerator later checks for logo
    // refusals.
    if (index == 1) {
        pctLogo->clear();
        m_state.LogoPath.clear();
        return;
    }
    // The dialog opens in NETDIR and offers GIF and bitmap filters, the two formats
    // findDefaultLogo also looks for.
    const QString chosen = m_prompter.openFileName(u"Select logo graphic file..."_s, m_state.netFolder(),
                                                   u"GIF files (*.gif);;Bitmap files (*.bmp)"_s);
    // A cancelled dialog, or a file that is no picture, changes nothing; so does a name that
    // cannot be read (a named pipe, a folder), which is named.
    if (chosen.trimmed().isEmpty())
        return;
    const qv::Expected<QImage> picture = qv::readPicture(chosen);
    if (!picture) {
        m_prompter.message(qv::PromptKind::Exclamation, ProgramTitle, picture.error());
        return;
    }
    if (picture->isNull())
        return;
    // Scaled to fit the 120 by 60 box with its aspect ratio kept; for example, a 240 by 60 picture
    // shows as 120 by 30.
    pctLogo->setPixmap(QPixmap::fromImage(*picture).scaled(pctLogo->size(), Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation));
    // LogoPath changes only after the picture was read and shown, so a refused file keeps the
    // previous logo.
    m_state.LogoPath = chosen;
}

} // namespace pellaxis
