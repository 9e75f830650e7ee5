/*
 * Builds the seven-page settings wizard in code and ties it to the main window's settings pane
 * through the pane link. buildPages creates every page, control and connection. Form_Load then
 * sizes and centres the window, loads and applies the language file, fills the colour lists and
 * copies the pane's settings in through showSettings. The navigation buttons move CurrentPage, and
 * ShowWizardPage brings the page stack and the counter in line with it. wizardSettings lays the
 * controls' values over a base for apply, profile save and profile load, while m_base and
 * m_shownSliders, both set by showSettings, let a slider that was never moved keep its stored
 * text.
 */
#include "frmQuickSet.h"

#include "SettingsProfile.h"
#include "common/Prompter.h"
#include "common/files/SaveTarget.h"
#include "common/ui/TranslateForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

// Numbers of the wizard's language file that the code itself uses.
constexpr int EntryOf = 5;
constexpr int EntryPage = 12;
// shownColourNames reads the colour names of the lists from this entry onwards.
constexpr int EntryFirstColour = 32;
// This and the next entry are the two captions of the rest-per-level row; chkSeconds_Click picks
// one by the state of chkSeconds.
constexpr int EntryRestSeconds = 76;
constexpr int EntryRestMinutes = 89;

// Red bold for headings and blue for settings, as the first page's conventions paragraph tells the
// user.
const QString HeadingStyle = u"color: #c00000; font-weight: bold;"_s;
const QString SettingStyle = u"color: #0000c0;"_s;
// Both profile dialogs use this filter.
const QString ProfileFilter = u"Profiles (*.qvp)"_s;

// Records entry as the control's string property "tag" and returns the same control, so the call
// can sit inside addWidget; the sliders, combo boxes and page counter get no tag.
template <class Control> Control* tagged(Control* control, int entry)
{
    control->setProperty("tag", QString::number(entry));
    return control;
}

// A word-wrapped text block aligned to the top left, tagged with its entry.
QLabel* paragraph(const QString& text, int entry)
{
    auto* label = tagged(new QLabel(text), entry);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

// For a range of, say, 5 to 60, a stored "3" shows 5 and "90" shows 60; when sliderNumber finds no
// number, the lowest end is shown.
int shownSliderValue(int slider, const QString& stored)
{
    const SliderRange range = sliderRange(slider);
    const std::optional<int> n = sliderNumber(stored);
    return n ? std::clamp(*n, range.lowest, range.highest) : range.lowest;
}

// The services and pane link are moved in before buildPages, and Form_Load needs the controls that
// buildPages creates, so the two calls must stay in this order.
frmQuickSet::frmQuickSet(WizardServices services, WizardPaneLink pane, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)), m_pane(std::move(pane))
{
    setObjectName(u"frmQuickSet"_s);
    setModal(true);
    setWindowTitle(u"Quorvane Settings Wizard"_s);
    buildPages();
    Form_Load();
}

void frmQuickSet::buildPages()
{
    pages = new QStackedWidget(this);
    // Stores the heading in Label6[index]; the pages use indices 0 to 4 and 6 to 24, because slot
    // 5 is kept for the page counter.
    const auto heading = [this](int index, const QString& caption, int entry) {
        Label6[index] = tagged(new QLabel(caption), entry);
        Label6[index]->setStyleSheet(HeadingStyle);
        Label6[index]->setWordWrap(true);
        return Label6[index];
    };
    // Stores the box under its CheckBox value, so slots of checks that no page creates stay null.
    const auto check = [this](CheckBox box, const QString& caption, int entry) {
        checks[box] = tagged(new QCheckBox(caption), entry);
        checks[box]->setStyleSheet(SettingStyle);
        return checks[box];
    };
    // Creates slider i with the range from sliderRange and a value label that starts at the lowest
    // end; every valueChanged refreshes the label through hscrollKeyboard_Change.
    const auto slider = [this](int i) {
        hscrollKeyboard[i] = new QSlider(Qt::Horizontal);
        hscrollKeyboard[i]->setObjectName(u"hscrollKeyboard"_s + QString::number(i));
        const SliderRange range = sliderRange(i);
        hscrollKeyboard[i]->setRange(range.lowest, range.highest);
        hscrollKeyboard[i]->setPageStep(10);
        hscrollKeyboard[i]->setMinimumWidth(120);
        lblKeyboard[i] = new QLabel(QString::number(range.lowest));
        lblKeyboard[i]->setMinimumWidth(28);
        lblKeyboard[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblKeyboard[i]->setStyleSheet(SettingStyle);
        connect(hscrollKeyboard[i], &QSlider::valueChanged, this, [this, i] { hscrollKeyboard_Change(i); });
    };
    // A row of sliders under a caption: caption | slider | value | slider | value ...
    const auto sliderRow = [this, &slider](QGridLayout* grid, int row, QLabel* caption,
                                           std::initializer_list<int> sliders) {
        // The caption takes column 0, then each slider and its value label take the next two
        // columns: {0, 15} puts slider 0 in column 1, its label in 2, slider 15 in 3 and its label
        // in 4, under headings that span columns 1 to 2 and 3 to 4.
        grid->addWidget(caption, row, 0);
        int column = 1;
        for (int i : sliders) {
            slider(i);
            grid->addWidget(hscrollKeyboard[i], row, column++);
            grid->addWidget(lblKeyboard[i], row, column++);
        }
    };
    // The group box is appended to the stack, so the calls must come in page order: index n must
    // be the stack position n that CurrentPage selects.
    const auto page = [this](int index, const QString& caption, int entry) {
        pnlQuick[index] = tagged(new QGroupBox(caption), entry);
        pnlQuick[index]->setObjectName(u"pnlQuick"_s + QString::number(index));
        pages->addWidget(pnlQuick[index]);
        return new QVBoxLayout(pnlQuick[index]);
    };

    // Page 1: welcome, conventions, profiles.
    {
        auto* layout = page(0, u"Welcome To The Settings Wizard!"_s, 13);
        layout->addWidget(heading(0, u"Introduction - Unique Bio-mechanical Strain Gauge"_s, 20));
        layout->addWidget(paragraph(
            u"While they work, users see Quorvane's strain gauge: its bars rise as keying and mousing "
            "exceed the thresholds you set here, and fall again as rest breaks are taken."_s,
            90));
        layout->addWidget(heading(1, u"Wizard Conventions"_s, 21));
        layout->addWidget(
            paragraph(u"Throughout the Settings Wizard, you will find the headings in red and any "
                      "settings which you can change are in blue."_s,
                      91));
        layout->addWidget(heading(2, u"System Preferences & Profiles"_s, 22));
        layout->addWidget(paragraph(
            u"Settings can be changed in the main window's settings or here in the wizard, and a set of "
            "settings can be kept in a profile to be applied to other users later."_s,
            92));
        auto* buttons = new QHBoxLayout;
        cmdLoadProfile = tagged(new QPushButton(u"Load An Existing Settings Profile"_s), 127);
        cmdSaveProfile[0] = tagged(new QPushButton(u"Save Current Settings To A Profile"_s), 128);
        buttons->addWidget(cmdLoadProfile);
        buttons->addWidget(cmdSaveProfile[0]);
        layout->addLayout(buttons);
        layout->addStretch();
    }

    // Page 2: the alert screen's appearance.
    {
        auto* layout = page(1, u"Customizing The Alert Screen's Appearance"_s, 14);
        layout->addWidget(heading(3, u"Alert Window Starting Size"_s, 23));
        layout->addWidget(paragraph(u"An alert can start as a small icon instead of an open window, so that "
                                    "the user notices it without being interrupted at once."_s,
                                    93));
        layout->addWidget(check(chkIconStart, u"Start alert as icon"_s, 60));
        layout->addWidget(heading(4, u"Alert Window Size"_s, 24));
        layout->addWidget(paragraph(u"When the alert opens, it can cover the whole screen or appear as a "
                                    "window of its own size."_s,
                                    94));
        layout->addWidget(check(chkFullScreen, u"Alert as full screen"_s, 61));
        // Index 6, because slot 5 is the page counter.
        layout->addWidget(heading(6, u"Colors & Current Time Display"_s, 25));
        layout->addWidget(check(chkCurrentTime, u"Show the current time on timer bar: "_s, 62));
        auto* colours = new QGridLayout;
        const std::array<QString, 3> captions{u"Message bar color:"_s, u"Timer bar color:"_s,
                                              u"Window area color:"_s};
        // The label entries run 63, 64 and 65 with i, and combo i is colour i of the settings.
        for (int i = 0; i < 3; ++i) {
            lblColor[i] = tagged(new QLabel(captions[i]), 63 + i);
            comboColor[i] = new QComboBox;
            comboColor[i]->setObjectName(u"comboColor"_s + QString::number(i));
            comboColor[i]->setEditable(false);
            comboColor[i]->setStyleSheet(SettingStyle);
            colours->addWidget(lblColor[i], i, 0);
            colours->addWidget(comboColor[i], i, 1);
        }
        // The empty third column takes the spare width, so the labels and lists keep their natural
        // size.
        colours->setColumnStretch(2, 1);
        layout->addLayout(colours);
        layout->addStretch();
    }

    // Page 3: behaviour.
    {
        auto* layout = page(2, u"Customizing Quorvane's Behavior"_s, 15);
        layout->addWidget(heading(7, u"Quorvane's BusyAllowance"_s, 26));
        layout->addWidget(paragraph(
            u"Quorvane announces an alert with a sound and then waits up to this many seconds while the "
            "user keeps working, so that a sentence or a movement can be finished first."_s,
            95));
        auto* allowance = new QGridLayout;
        // The BusyAllowance row holds slider 17 alone; column 3, after its value label, takes the
        // spare width.
        sliderRow(allowance, 0, tagged(new QLabel(u" BusyAllowance delay seconds:"_s), 66), {17});
        allowance->setColumnStretch(3, 1);
        layout->addLayout(allowance);
        layout->addWidget(heading(8, u"General Behavior"_s, 27));
        auto* general = new QGridLayout;
        general->addWidget(check(chkPersistent, u"Alert always on top:"_s, 67), 0, 0);
        general->addWidget(
            paragraph(u"The alert screen is always visible on the top layer of your desktop."_s, 96), 0, 1);
        general->addWidget(check(chkSoundOff, u"Mute all sounds:"_s, 68), 1, 0);
        general->addWidget(paragraph(u"All Quorvane sounds can be turned off, if desired."_s, 97), 1, 1);
        general->addWidget(check(chkBattery, u"Preserve battery:"_s, 69), 2, 0);
        general->addWidget(
            paragraph(u"Directs Quorvane to write log entries only once every five minutes."_s, 98), 2, 1);
        layout->addLayout(general);
        layout->addWidget(heading(9, u"Alert Window Behavior"_s, 28));
        auto* behaviour = new QGridLayout;
        behaviour->addWidget(check(chkPersist, u"Remain after resting:"_s, 70), 0, 0);
        behaviour->addWidget(
            paragraph(u"The alert screen shrinks to an icon after you take the break or cancel."_s, 99), 0,
            1);
        behaviour->addWidget(check(chkTakeFocus, u"Alert Indicator Mode:"_s, 71), 1, 0);
        behaviour->addWidget(
            paragraph(u"In this mode, alerts 1, 2 and 3 start as icons, 4 and 5 appear normally."_s, 100), 1,
            1);
        layout->addLayout(behaviour);
        layout->addStretch();
    }

    // Page 4: work and rest.
    {
        auto* layout = page(3, u"Customizing The Definition of Work && Rest"_s, 16);
        layout->addWidget(heading(10, u"Definition Of Each Minute as Work or Rest"_s, 29));
        layout->addWidget(
            paragraph(u"Every minute counts as work or as rest by this table: a minute with at "
                      "least the work activity is work, one with at most the rest activity is rest."_s,
                      101));
        auto* grid = new QGridLayout;
        grid->addWidget(heading(11, u"Keyboard"_s, 30), 0, 1, 1, 2);
        grid->addWidget(heading(12, u"Mouse"_s, 31), 0, 3, 1, 2);
        grid->addWidget(heading(13, u"Keystrokes"_s, 48), 1, 1, 1, 2);
        grid->addWidget(heading(14, u"Mouse Activity Seconds"_s, 49), 1, 3, 1, 2);
        // Keyboard sliders sit in columns 1 and 2 and mouse sliders in 3 and 4: work is 0 and 15,
        // rest is 1 and 14, rest per level is 2 and 13.
        sliderRow(grid, 2, tagged(new QLabel(u"Work per minute, at least:"_s), 72), {0, 15});
        sliderRow(grid, 3, tagged(new QLabel(u"Rest per minute, at most:"_s), 73), {1, 14});
        // The caption is left without a tag; chkSeconds_Click sets its text from one of two
        // entries whenever the seconds box changes and after showSettings.
        pnlKeyboard20 = new QLabel(u"Rest minutes to reduce a level:"_s);
        pnlKeyboard20->setObjectName(u"pnlKeyboard20"_s);
        sliderRow(grid, 4, pnlKeyboard20, {2, 13});
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        layout->addLayout(grid);
        layout->addWidget(heading(15, u"Rest Requirements"_s, 50));
        layout->addWidget(paragraph(u"Natural breaks lower the alert level: each time the rest minutes above "
                                    "have passed, the level drops by one."_s,
                                    102));
        layout->addWidget(check(chkSeconds, u"Rest in seconds"_s, 74));
        layout->addWidget(heading(16, u"Alerts Can Be Mandatory (Must Wait For Break To Finish)"_s, 51));
        auto* levels = new QGridLayout;
        // Each level's Yes and No share a QButtonGroup of their own, so they exclude each other
        // but not the buttons of other levels, which have the same parent widget; level captions
        // take entries 79 upwards.
        for (int i = 0; i < MandatoryLevels; ++i) {
            auto* group = new QButtonGroup(this);
            optMandatoryYes[i] = tagged(new QRadioButton(u"Yes"_s), 77);
            optMandatoryNo[i] = tagged(new QRadioButton(u"No"_s), 78);
            optMandatoryYes[i]->setObjectName(u"optMandatoryYes"_s + QString::number(i));
            optMandatoryNo[i]->setObjectName(u"optMandatoryNo"_s + QString::number(i));
            optMandatoryYes[i]->setStyleSheet(SettingStyle);
            optMandatoryNo[i]->setStyleSheet(SettingStyle);
            group->addButton(optMandatoryYes[i]);
            group->addButton(optMandatoryNo[i]);
            levels->addWidget(tagged(new QLabel(u"Level "_s + QString::number(i + 1)), 79 + i), 0, i);
            levels->addWidget(optMandatoryYes[i], 1, i);
            levels->addWidget(optMandatoryNo[i], 2, i);
        }
        layout->addLayout(levels);
        layout->addStretch();
    }

    // Page 5: the alert levels.
    {
        auto* layout = page(4, u"Customizing Each Alert Level"_s, 17);
        layout->addWidget(heading(17, u"Definition Of Each Minute as 'Work' or 'Rest'"_s, 52));
        layout->addWidget(paragraph(u"Keyboard and mouse are watched separately, and each reaches its own "
                                    "alert levels."_s,
                                    103));
        auto* grid = new QGridLayout;
        grid->addWidget(heading(18, u"Keyboard"_s, 53), 0, 1, 1, 2);
        grid->addWidget(heading(19, u"Mouse"_s, 54), 0, 3, 1, 2);
        const std::array<QString, 5> rows{u" Work minutes to Level One:"_s, u" Work minutes to Level Two:"_s,
                                          u" Work minutes to Level Three:"_s,
                                          u" Work minutes to Level Four:"_s,
                                          u" Work minutes to Level Five:"_s};
        // Level n uses keyboard slider 3 + n and mouse slider 12 - n: level one uses 3 and 12,
        // level five uses 7 and 8, so sliders 3 to 12 hold the ten thresholds.
        for (int level = 0; level < 5; ++level)
            sliderRow(grid, level + 1, tagged(new QLabel(rows[level]), 84 + level), {3 + level, 12 - level});
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        layout->addLayout(grid);
        layout->addWidget(paragraph(
            u"The table gives the accumulated work minutes that reach each level when no break is taken; "
            "each level follows a skipped break of the level before it."_s,
            104));
        layout->addStretch();
    }

    // Page 6: the stretch timer.
    {
        auto* layout = page(5, u"Customizing The StretchTimer"_s, 18);
        layout->addWidget(heading(20, u"The StretchTimer and Static Loading"_s, 55));
        layout->addWidget(paragraph(u"The StretchTimer gets the user out of the chair at regular intervals, "
                                    "against the strain of sitting still for long."_s,
                                    105));
        layout->addWidget(heading(21, u"The StretchTimer and Static Loading"_s, 55));
        layout->addWidget(
            paragraph(u"It resets itself when the user has been idle for the given minutes."_s, 106));
        auto* grid = new QGridLayout;
        // Sliders 16 and 18 hold the idle reset minutes and the alert interval.
        sliderRow(grid, 0, tagged(new QLabel(u" Idle minutes to reset StretchTimer:"_s), 56), {16});
        sliderRow(grid, 1, tagged(new QLabel(u" Minutes before StretchTimer Alert:"_s), 57), {18});
        grid->setColumnStretch(1, 1);
        layout->addLayout(grid);
        layout->addStretch();
    }

    // Page 7: apply, save or abandon.
    {
        auto* layout = page(6, u"Apply Your Changes"_s, 19);
        layout->addWidget(heading(22, u"Returning To System Preferences With Your New Settings"_s, 58));
        layout->addWidget(
            paragraph(u"Click 'Apply Settings From Wizard' to transfer your settings back to the "
                      "Quorvane Setup Module's 'System Preferences' folder."_s,
                      107));
        cmdApply = tagged(new QPushButton(u"Apply Settings From Wizard"_s), 11);
        // Left aligned, so the layout does not stretch the button across the page.
        layout->addWidget(cmdApply, 0, Qt::AlignLeft);
        layout->addWidget(heading(23, u"Saving Your Changes To An Existing Or New Profile"_s, 59));
        layout->addWidget(paragraph(
            u"Click 'Save These Settings To A Profile' if you would like to store them for later use."_s,
            108));
        cmdSaveProfile[1] = tagged(new QPushButton(u"Save These Settings To A Profile"_s), 129);
        layout->addWidget(cmdSaveProfile[1], 0, Qt::AlignLeft);
        layout->addWidget(heading(24, u"Abandoning Your Changes"_s, 75));
        layout->addWidget(paragraph(u"Click 'Cancel'  if you would like to exit the Settings Wizard without "
                                    "transferring any of your changes back to System Preferences."_s,
                                    109));
        layout->addStretch();
    }

    // Navigation and the page counter.
    const std::array<QString, 4> navCaptions{u"Beginning"_s, u"< &Previous"_s, u"&Next >"_s, u"Finish"_s};
    auto* bar = new QHBoxLayout;
    // The page counter has no tag; ShowWizardPage rewrites its text on every page change.
    Label6[5] = new QLabel;
    Label6[5]->setObjectName(u"Label6_5"_s);
    bar->addWidget(Label6[5]);
    bar->addStretch();
    for (int i = 0; i < 4; ++i) {
        cmdNav[i] = tagged(new QPushButton(navCaptions[i]), 6 + i);
        // With auto-default off, a focused navigation button does not become the dialog's default
        // button for Enter.
        cmdNav[i]->setAutoDefault(false);
        bar->addWidget(cmdNav[i]);
        connect(cmdNav[i], &QPushButton::clicked, this, [this, i] { cmdNav_Click(i); });
    }
    cmdClose = tagged(new QPushButton(u"Cancel"_s), 10);
    cmdClose->setAutoDefault(false);
    bar->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(bar);

    connect(cmdClose, &QPushButton::clicked, this, &frmQuickSet::cmdClose_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmQuickSet::cmdApply_Click);
    connect(cmdLoadProfile, &QPushButton::clicked, this, &frmQuickSet::cmdLoadProfile_Click);
    for (int i = 0; i < 2; ++i)
        connect(cmdSaveProfile[i], &QPushButton::clicked, this, [this, i] { cmdSaveProfile_Click(i); });
    // The rest-per-level caption follows the seconds box whenever it toggles.
    connect(checks[chkSeconds], &QCheckBox::toggled, this, &frmQuickSet::chkSeconds_Click);
    for (QPushButton* button : {cmdApply, cmdLoadProfile, cmdSaveProfile[0], cmdSaveProfile[1]})
        button->setAutoDefault(false);
}

void frmQuickSet::Form_Load()
{
    // 9105 by 6200 twips, centred on the screen.
    resize(607, 413);
    // The minimum is the content's size hint, widened to at least the starting size, so the window
    // can never shrink below either.
    setMinimumSize(sizeHint().expandedTo(QSize(607, 413)));
    // With no primary screen, the window keeps the position Qt gives it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    CurrentPage = 0;
    m_language.code = m_services.languageCode;
    // A language file named Wizard.<code> in the program folder is loaded only for an active
    // language; a failed load is reported, when a prompter is set, with the loader's error and a
    // note that English is shown.
    if (m_language.active()) {
        const qv::Status loaded =
            qv::LoadLanguageFile(m_language, m_services.programDir + u"Wizard."_s + m_language.code);
        if (!loaded && m_services.prompter)
            m_services.prompter->message(qv::PromptKind::Exclamation, m_services.messageTitle,
                                         loaded.error() + u"\rThe Settings Wizard is shown in English."_s);
    }
    if (m_language.active())
        setWindowTitle(m_language.title);
    qv::TranslateForm(this, m_language);
    if (m_language.active()) {
        // Slots 25 to 29 of Label6 are never filled, so the null check is needed; headings get a
        // bold font in addition to their bold style sheet.
        for (QLabel* label : Label6) {
            if (!label)
                continue;
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
    }

    // The lists must be filled before CopyWizardSettings, because showSettings selects colours by
    // their position in m_colourTexts.
    m_colourTexts = shownColourNames(m_language, EntryFirstColour);
    for (QComboBox* combo : comboColor)
        combo->addItems(m_colourTexts);

    pages->setCurrentIndex(0);
    // Reads the pane into the controls and sets m_base and m_shownSliders, the reference for
    // unmoved sliders.
    CopyWizardSettings(true);
    ShowWizardPage();
}

void frmQuickSet::ShowWizardPage()
{
    pages->setCurrentIndex(CurrentPage);
    // On the first page Beginning and Previous are disabled, and on the last page Next and Finish
    // are disabled.
    const bool first = CurrentPage == 0;
    const bool last = CurrentPage == LastPage;
    cmdNav[0]->setEnabled(!first);
    cmdNav[1]->setEnabled(!first);
    cmdNav[2]->setEnabled(!last);
    cmdNav[3]->setEnabled(!last);
    // The counter is one-based with a literal total: CurrentPage 2 reads "Page 3 of 7".
    const QString number = QString::number(CurrentPage + 1);
    if (m_language.active())
        Label6[5]->setText(text(EntryPage, u"Page"_s) + u' ' + number + u' ' + text(EntryOf, u"of"_s) +
                           u" 7"_s);
    else
        Label6[5]->setText(u"Page "_s + number + u" of 7"_s);
}

void frmQuickSet::cmdNav_Click(int index)
{
    // Previous and Next are clamped to pages 0 to LastPage; any other index only redraws the
    // current page.
    switch (index) {
    case 0:
        CurrentPage = 0;
        break;
    case 1:
        CurrentPage = std::max(CurrentPage - 1, 0);
        break;
    case 2:
        CurrentPage = std::min(CurrentPage + 1, LastPage);
        break;
    case 3:
        CurrentPage = LastPage;
        break;
    default:
        break;
    }
    ShowWizardPage();
}

void frmQuickSet::showSettings(const UserSettings& s)
{
    // Kept as the base that later wizardSettings calls lay the controls over.
    m_base = s;
    for (int i = 0; i < 3; ++i) {
        // A colour not found in the list clears the selection, and wizardSettings then leaves that
        // colour as stored.
        const int position = colourPosition(s.colours[i], m_colourTexts);
        if (position >= 0)
            comboColor[i]->setCurrentIndex(position);
        else
            comboColor[i]->setCurrentIndex(-1);
    }
    for (CheckBox box : profileCheckBoxes())
        checks[box]->setChecked(s.checks[box]);
    for (int i = 0; i < MandatoryLevels; ++i)
        (s.mandatory[i] ? optMandatoryYes[i] : optMandatoryNo[i])->setChecked(true);
    for (int i = 0; i < SliderCount; ++i) {
        // Recorded before setValue, so wizardSettings can tell whether the user moved the slider
        // away from this value.
        m_shownSliders[i] = shownSliderValue(i, s.sliders[i]);
        hscrollKeyboard[i]->setValue(m_shownSliders[i]);
        hscrollKeyboard_Change(i); // the label shows the value also when it did not change
    }
    // setChecked emits toggled only on a change, so the caption is refreshed here for the state
    // just set.
    chkSeconds_Click(checks[chkSeconds]->isChecked());
}

UserSettings frmQuickSet::wizardSettings(UserSettings base, bool keepUnmovedSliders) const
{
    for (int i = 0; i < 3; ++i) {
        // A list without a selection leaves the colour as it was.
        if (const int position = comboColor[i]->currentIndex(); position >= 0)
            base.colours[i] = ColourNames().at(position);
    }
    for (CheckBox box : profileCheckBoxes())
        base.checks[box] = checks[box]->isChecked();
    for (int i = 0; i < MandatoryLevels; ++i) {
        // A pair with neither button checked leaves that level's mandatory flag unchanged.
        if (optMandatoryYes[i]->isChecked() || optMandatoryNo[i]->isChecked())
            base.mandatory[i] = optMandatoryYes[i]->isChecked();
    }
    for (int i = 0; i < SliderCount; ++i) {
        // A slider left where the wizard put it keeps the text it came from, so that a value the
        // slider could not show goes back unchanged.
        const int value = hscrollKeyboard[i]->value();
        // For a stored "90" that a slider with highest 60 shows as 60, leaving the slider alone
        // writes "90" back; moving it, or passing false as SaveProfile does, writes the number the
        // slider shows.
        const bool unmoved = keepUnmovedSliders && value == m_shownSliders[i];
        base.sliders[i] = unmoved ? m_base.sliders[i] : QString::number(value);
    }
    return base;
}

void frmQuickSet::CopyWizardSettings(bool toWizard)
{
    if (toWizard) {
        // Without a read callback the controls keep the values buildPages gave them.
        if (m_pane.read)
            showSettings(m_pane.read());
        return;
    }
    // The pane is read afresh as the base, so settings the wizard has no control for come from the
    // pane as it is now; nothing is written unless both callbacks are set.
    if (m_pane.read && m_pane.write)
        m_pane.write(wizardSettings(m_pane.read()));
}

void frmQuickSet::cmdApply_Click()
{
    // The pane is written before the dialog closes with accept.
    CopyWizardSettings(false);
    accept();
}

// The window's frame (and Escape) cancel as this button does: QDialog rejects.
void frmQuickSet::cmdClose_Click()
{
    reject();
}

void frmQuickSet::chkSeconds_Click(bool checked)
{
    pnlKeyboard20->setText(checked ? text(EntryRestSeconds, u"Rest seconds to reduce a level:"_s)
                                   : text(EntryRestMinutes, u"Rest minutes to reduce a level:"_s));
}

void frmQuickSet::hscrollKeyboard_Change(int index)
{
    lblKeyboard[index]->setText(QString::number(hscrollKeyboard[index]->value()));
}

void frmQuickSet::cmdLoadProfile_Click()
{
    const QString chosen = m_services.prompter->openFileName(
        text(134, u"Choose An Existing Profile To Load"_s), m_services.profileFolder, ProfileFilter);
    // An empty name leaves ProfilePath and the controls unchanged.
    const QString name = profileFileName(chosen);
    if (name.isEmpty())
        return;
    ProfilePath = name;
    LoadProfile();
}

void frmQuickSet::cmdSaveProfile_Click(int /*index*/)
{
    // Asks before overwriting, and the check built from the site's databases together with
    // profileFileName is passed to the dialog; both save buttons act alike.
    const QString chosen = m_services.prompter->saveFileName(
        text(135, u"Save settings to a profile"_s), m_services.profileFolder, ProfileFilter,
        qv::OverwriteQuestion::Ask,
        qv::saveTargetCheck(qv::SaveKind::OtherFile, m_services.site, qv::PromptKind::Exclamation,
                            m_services.messageTitle, profileFileName));
    const QString name = profileFileName(chosen);
    if (name.isEmpty())
        return;
    ProfilePath = name;
    SaveProfile();
}

void frmQuickSet::LoadProfile()
{
    // The base is what the wizard shows now, so settings the profile does not hold keep the
    // wizard's values.
    UserSettings s = wizardSettings(m_base);
    const ProfileLoadResult loaded = loadProfile(ProfilePath, m_colourTexts, s);
    // A failed read shows the error and leaves the controls as they were.
    if (!loaded.file) {
        m_services.prompter->message(qv::PromptKind::Exclamation, m_services.messageTitle,
                                     loaded.file.error());
        return;
    }
    // showSettings also makes the loaded settings the new m_base, so the loaded slider texts
    // become the reference for unmoved sliders.
    showSettings(s);
    QString message =
        text(125, u"Your profile has been loaded into the wizard.\r\rClick 'Finish' and 'Apply' the "
                  "profile or continue with 'Next' to review/change the settings."_s);
    if (loaded.skippedKeys.isEmpty()) {
        m_services.prompter->message(qv::PromptKind::Information, m_services.messageTitle, message);
        return;
    }
    // Skipped keys turn the notice into a warning that lists them, one per line.
    message += u"\r\rThese settings of the profile were not loaded, the wizard keeps its own values:\r"_s +
               loaded.skippedKeys.join(u'\r');
    m_services.prompter->message(qv::PromptKind::Exclamation, m_services.messageTitle, message);
}

void frmQuickSet::SaveProfile()
{
    // Passing false writes every slider as the number it shows, not as the text it was loaded
    // from.
    const ProfileSaveResult saved = saveProfile(ProfilePath, wizardSettings(m_base, false));
    if (saved.ok()) {
        m_services.prompter->message(qv::PromptKind::Information, m_services.messageTitle,
                                     text(126, u"Your profile was saved."_s));
        return;
    }
    // The failure message names the profile path and the save's file error.
    m_services.prompter->message(qv::PromptKind::Exclamation, m_services.messageTitle,
                                 u"The profile "_s + ProfilePath + u" was not saved.\r\r"_s +
                                     saved.file.error());
}

} // namespace corvanta
