// The "User's Settings" tab: one control per setting of the current user's LAST.INI.
#include "Corvanta1.h"
#include "Roster.h"
#include "common/files/Paths.h"
#include "common/files/UserFolders.h"
#include "frmCenter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

// Carriage return, used in pairs to separate the paragraphs of a message.
const QChar CR = QChar(13);

// These two captions swap on the rest row (pnlKeyboard[20]) when chkSeconds toggles. The minutes
// caption is the row's caption when the tab is built.
const QString RestMinutesCaption = u"Rest minutes to reduce a level:"_s;
const QString RestSecondsCaption = u"Rest seconds to reduce a level:"_s;

// Shown in a slider's value label when LAST.INI has no value for it.
const QString UnsetValue = u"\u2013"_s;

// Ties a CheckBox index in checks to the widget's object name and caption.
struct CheckCaption
{
    CheckBox box;
    QString name;
    QString caption;
};

// Built once on first call. The order of the entries is the order of the boxes in the General
// group, and each box value indexes checks.
const std::array<CheckCaption, CheckBoxCount>& checkCaptions()
{
    static const std::array<CheckCaption, CheckBoxCount> captions{{
        {chkIconStart, u"chkIconStart"_s, u"Start alert as icon:"_s},
        {chkPersist, u"chkPersist"_s, u"Remain after resting:"_s},
        {chkWinLoad, u"chkWinLoad"_s, u"Start with Windows:"_s},
        {chkPersistent, u"chkPersistent"_s, u"Alert always on top:"_s},
        {chkLogFile, u"chkLogFile"_s, u"Create log file:"_s},
        {chkTakeFocus, u"chkTakeFocus"_s, u"Alert Indicator Mode:"_s},
        {chkBattery, u"chkBattery"_s, u"Preserve battery:"_s},
        {chkErgonomic, u"chkErgonomic"_s, u"Ergonomic analysis only:"_s},
        {chkCurrentTime, u"chkCurrentTime"_s, u"Show current time:"_s},
        {chkFullScreen, u"chkFullScreen"_s, u"Alert as full screen:"_s},
        {chkWindowbar, u"chkWindowbar"_s, u"Show sign-on screen:"_s},
        {chkSeconds, u"chkSeconds"_s, u"Rest in seconds"_s},
        {chkSoundOff, u"chkSoundOff"_s, u"Mute all sounds:"_s},
    }};
    return captions;
}

// The eight row captions of the alert grid. Row r labels keyboard slider r and mouse slider 15 -
// r, so row 2 is the rest row whose caption chkSeconds changes.
const std::array<QString, 8> RowCaptions{
    u"Work per minute, at least:"_s,   u"Rest per minute, at most:"_s,    RestMinutesCaption,
    u" Work minutes to Level One:"_s,  u" Work minutes to Level Two:"_s,  u" Work minutes to Level Three:"_s,
    u" Work minutes to Level Four:"_s, u" Work minutes to Level Five:"_s,
};

const std::array<QString, MandatoryLevels> LevelCaptions{u"Level One:"_s, u"Level Two:"_s, u"Level Three:"_s,
                                                         u"Level Four:"_s, u"Level Five:"_s};

// Creates a label owned by parent and named, so it can be found by its object name.
QLabel* panel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

// Every widget is stored in a member or member array that the other methods index directly. The
// pane is greyed and its values cleared before the handlers are connected, so that reset neither
// writes m_settings nor marks a change.
QWidget* frmCenter::buildSettingsTab()
{
    auto* page = new QWidget;
    page->setObjectName(u"tabSettings"_s);

    // Header: whose settings, and the commands.
    lblUser = panel(u"lblUser"_s, QString(), page);
    QFont heading = lblUser->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.25);
    lblUser->setFont(heading);
    cmdSave = new QPushButton(u"User Save"_s, page);
    cmdSave->setObjectName(u"cmdSave"_s);
    cmdSaveGroup = new QPushButton(u"Group Save"_s, page);
    cmdSaveGroup->setObjectName(u"cmdSaveGroup"_s);
    // Group Save and the wizard start disabled. SetSettingsEnabled(true) enables them together
    // with the rest of the pane.
    cmdSaveGroup->setEnabled(false);
    cmdSelect[13] = new QPushButton(u"Settings Wizard"_s, page);
    cmdSelect[13]->setObjectName(u"cmdSelect_13"_s);
    cmdSelect[13]->setEnabled(false);
    cmdSelect[12] = new QPushButton(u"Select &Kalimbo"_s, page);
    cmdSelect[12]->setObjectName(u"cmdSelect_12"_s);
    auto* header = new QHBoxLayout;
    header->addWidget(lblUser, 1);
    // cmdSelect[12] is not in the header; it sits at the end of the Kalimbo row.
    for (QPushButton* b : {cmdSave, cmdSaveGroup, cmdSelect[13]}) {
        b->setMinimumWidth(120);
        header->addWidget(b);
    }

    // Why the pane is greyed, when it is.
    lblNoSettings = panel(u"lblNoSettings"_s, QString(), page);
    lblNoSettings->setWordWrap(true);
    lblNoSettings->setFrameShape(QFrame::StyledPanel);
    lblNoSettings->setMargin(6);
    lblNoSettings->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblNoSettings->hide();

    // Stretch pack.
    auto* packBox = new QWidget(page);
    auto* packLayout = new QHBoxLayout(packBox);
    packLayout->setContentsMargins(0, 0, 0, 0);
    lblTitle6 = panel(u"lblTitle6"_s, u"Current Kalimbo:"_s, packBox);
    pnlFile6 = panel(u"pnlFile6"_s, QString(), packBox);
    pnlFile6->setFrameShape(QFrame::StyledPanel);
    pnlFile6->setMinimumHeight(pnlFile6->fontMetrics().height() + 10);
    pnlFile6->setTextInteractionFlags(Qt::TextSelectableByMouse);
    packLayout->addWidget(lblTitle6);
    packLayout->addWidget(pnlFile6, 1);
    packLayout->addWidget(cmdSelect[12]);

    // Colours and general behaviour.
    auto* general = new QGroupBox(u"General"_s, page);
    auto* generalLayout = new QGridLayout(general);
    // connectSettingsPane and showSettings walk comboColor by positions 0 to 2, so these three
    // rows fill those positions.
    const std::array<std::pair<int, QString>, 3> colourRows{{{WindowColour, u"Window color:"_s},
                                                             {TimerColour, u"Timer color:"_s},
                                                             {MessageColour, u"Message color:"_s}}};
    int row = 0;
    for (const auto& [list, caption] : colourRows) {
        lblColor[list] = panel(u"lblColor_%1"_s.arg(list), caption, general);
        comboColor[list] = new QComboBox(general);
        comboColor[list]->setObjectName(u"comboColor_%1"_s.arg(list));
        comboColor[list]->setEditable(false);
        comboColor[list]->setMinimumContentsLength(14);
        generalLayout->addWidget(lblColor[list], row, 0);
        generalLayout->addWidget(comboColor[list], row, 1);
        ++row;
    }
    // chkSeconds is created here but laid out in the Mandatory Rest group. The other boxes are
    // right to left, so the caption stands left of the box.
    for (const CheckCaption& c : checkCaptions()) {
        checks[c.box] = new QCheckBox(c.caption, page);
        checks[c.box]->setObjectName(c.name);
        if (c.box == chkSeconds)
            continue;
        checks[c.box]->setLayoutDirection(Qt::RightToLeft);
        // The rows continue after the three colour rows. The twelve listed boxes other than
        // chkSeconds take rows 3 to 14, and the stretch goes to row 15.
        generalLayout->addWidget(checks[c.box], row++, 0, 1, 2, Qt::AlignLeft);
    }
    generalLayout->setRowStretch(row, 1);

    // Keyboard and mouse alert parameters: the row captions are shared by both columns.
    auto* alert = new QGroupBox(u"Alert System Parameters"_s, page);
    auto* alertLayout = new QGridLayout(alert);
    auto* keyboardTitle = panel(u"fraKeyboard"_s, u" Keyboard (Keystrokes)"_s, alert);
    auto* mouseTitle = panel(u"fraMouse"_s, u"Mouse (Movements+Clicks)"_s, alert);
    for (QLabel* title : {keyboardTitle, mouseTitle}) {
        title->setFrameShape(QFrame::StyledPanel);
        title->setAlignment(Qt::AlignCenter);
    }
    alertLayout->addWidget(keyboardTitle, 0, 1, 1, 2);
    alertLayout->addWidget(mouseTitle, 0, 3, 1, 2);
    // All SliderCount sliders are created here, even those laid out later in the Stretch Timer
    // group. Each one's page step is a tenth of its range, but at least 1. For a range of 1 to 60,
    // that is 59 / 10 = 5.
    for (int i = 0; i < SliderCount; ++i) {
        hscrollKeyboard[i] = new QSlider(Qt::Horizontal, page);
        hscrollKeyboard[i]->setObjectName(u"hscrollKeyboard_%1"_s.arg(i));
        const SliderRange range = sliderRange(i);
        hscrollKeyboard[i]->setRange(range.lowest, range.highest);
        hscrollKeyboard[i]->setPageStep(std::max(1, (range.highest - range.lowest) / 10));
        // Because tracking is off, valueChanged, which writes the setting, fires only at the end
        // of a drag. The sliderMoved handler keeps the label current meanwhile.
        hscrollKeyboard[i]->setTracking(false); // the change comes at the end of a drag
        hscrollKeyboard[i]->setMinimumWidth(130);
        lblKeyboard[i] = panel(u"lblKeyboard_%1"_s.arg(i), QString(), page);
        // Wide enough for five digits.
        lblKeyboard[i]->setMinimumWidth(lblKeyboard[i]->fontMetrics().horizontalAdvance(u"00000"_s));
        lblKeyboard[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Captions go to pnlKeyboard[18] to pnlKeyboard[25]. Row 0 pairs keyboard slider 0 with mouse
    // slider 15, and row 7 pairs 7 with 8.
    for (int r = 0; r < 8; ++r) {
        pnlKeyboard[18 + r] = panel(u"pnlKeyboard_%1"_s.arg(18 + r), RowCaptions[r], alert);
        alertLayout->addWidget(pnlKeyboard[18 + r], r + 1, 0);
        alertLayout->addWidget(hscrollKeyboard[r], r + 1, 1);
        alertLayout->addWidget(lblKeyboard[r], r + 1, 2);
        // Mouse sliders run from 15 (work) down to 8 (level five).
        alertLayout->addWidget(hscrollKeyboard[15 - r], r + 1, 3);
        alertLayout->addWidget(lblKeyboard[15 - r], r + 1, 4);
    }
    alertLayout->setColumnStretch(1, 1);
    alertLayout->setColumnStretch(3, 1);

    // Stretch timer and busy allowance.
    auto* stretch = new QGroupBox(u"Stretch Timer"_s, page);
    auto* stretchLayout = new QGridLayout(stretch);
    // The first caption goes to pnlKeyboard[34], not pnlKeyboard[18], so it does not overwrite the
    // alert grid's first caption. Its slider is still 18.
    const std::array<std::pair<int, QString>, 3> stretchRows{{{34, u"Minutes before the stretch alert:"_s},
                                                              {16, u"Idle minutes that reset the timer:"_s},
                                                              {17, u"Busy allowance in seconds:"_s}}};
    // Sliders 16 to 18 lie beyond the sixteen of the alert grid.
    const std::array<int, 3> stretchSliders{18, 16, 17};
    for (int r = 0; r < 3; ++r) {
        pnlKeyboard[stretchRows[r].first] =
            panel(u"pnlKeyboard_%1"_s.arg(stretchRows[r].first), stretchRows[r].second, stretch);
        stretchLayout->addWidget(pnlKeyboard[stretchRows[r].first], r, 0);
        stretchLayout->addWidget(hscrollKeyboard[stretchSliders[r]], r, 1);
        stretchLayout->addWidget(lblKeyboard[stretchSliders[r]], r, 2);
    }
    stretchLayout->setColumnStretch(1, 1);

    // Mandatory rest per level.
    auto* mandatory = new QGroupBox(u"Mandatory Rest"_s, page);
    auto* mandatoryLayout = new QGridLayout(mandatory);
    mandatoryLayout->addWidget(checks[chkSeconds], 0, 0, 1, 3);
    // Each level gets its own button group, exclusive by default. Yes and No therefore exclude
    // each other within one level only.
    for (int level = 0; level < MandatoryLevels; ++level) {
        optMandatoryYes[level] = new QRadioButton(u"Yes"_s, mandatory);
        optMandatoryYes[level]->setObjectName(u"optMandatoryYes_%1"_s.arg(level));
        optMandatoryNo[level] = new QRadioButton(u"No"_s, mandatory);
        optMandatoryNo[level]->setObjectName(u"optMandatoryNo_%1"_s.arg(level));
        m_levelGroups[level] = new QButtonGroup(this);
        m_levelGroups[level]->addButton(optMandatoryYes[level]);
        m_levelGroups[level]->addButton(optMandatoryNo[level]);
        mandatoryLayout->addWidget(new QLabel(LevelCaptions[level], mandatory), level + 1, 0);
        mandatoryLayout->addWidget(optMandatoryYes[level], level + 1, 1);
        mandatoryLayout->addWidget(optMandatoryNo[level], level + 1, 2);
    }

    // The text entry.
    auto* entry = new QGroupBox(u"Workstation Version"_s, page);
    entry->setObjectName(u"pnlEntry4"_s);
    txtEntry4 = new QLineEdit(entry);
    txtEntry4->setObjectName(u"txtEntry4"_s);
    auto* entryLayout = new QVBoxLayout(entry);
    entryLayout->addWidget(txtEntry4);

    // The left column holds General and the text entry. The right column holds the alert grid
    // above Stretch Timer and Mandatory Rest, which share their row 3 to 2.
    auto* left = new QVBoxLayout;
    left->addWidget(general, 1);
    left->addWidget(entry);
    auto* right = new QVBoxLayout;
    right->addWidget(alert);
    auto* lower = new QHBoxLayout;
    lower->addWidget(stretch, 3);
    lower->addWidget(mandatory, 2);
    right->addLayout(lower);
    right->addStretch();
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->addLayout(header);
    contentLayout->addWidget(lblNoSettings);
    contentLayout->addWidget(packBox);
    contentLayout->addLayout(body, 1);

    // The whole pane scrolls when the window is smaller than its content.
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    SetSettingsEnabled(false);
    connectSettingsPane();
    return page;
}

// Every handler writes into m_settings only while LoadingSettings is false and then calls mark,
// which ignores loading too. Filling the widgets from a file therefore changes neither m_settings
// nor SettingsChanged.
void frmCenter::connectSettingsPane()
{
    for (int i = 0; i < CheckBoxCount; ++i) {
        connect(checks[i], &QCheckBox::toggled, this, [this, i](bool checked) {
            if (!m_module.state.LoadingSettings)
                m_settings.checks[i] = checked;
            mark();
            // The caption swap also runs while loading, so the rest row's caption follows the
            // loaded chkSeconds value.
            if (i == chkSeconds)
                pnlKeyboard[20]->setText(checked ? m_module.text(156, RestSecondsCaption)
                                                 : m_module.text(157, RestMinutesCaption));
        });
    }
    for (int level = 0; level < MandatoryLevels; ++level) {
        connect(m_levelGroups[level], &QButtonGroup::buttonToggled, this,
                [this, level](QAbstractButton*, bool) {
                    if (!m_module.state.LoadingSettings)
                        m_settings.mandatory[level] = optMandatoryYes[level]->isChecked();
                    mark();
                });
    }
    for (int list = 0; list < 3; ++list) {
        connect(comboColor[list], &QComboBox::currentIndexChanged, this, [this, list](int position) {
            // Position -1 comes from a cleared combo and is ignored. A position past the list
            // gives an empty name from value().
            if (!m_module.state.LoadingSettings && position >= 0)
                m_settings.colours[list] = ColourNames().value(position);
            mark();
        });
    }
    for (int i = 0; i < SliderCount; ++i) {
        // A real change replaces any out-of-range text kept from the file with the slider's
        // number, and clears the tooltip that explained it.
        connect(hscrollKeyboard[i], &QSlider::valueChanged, this, [this, i](int value) {
            lblKeyboard[i]->setText(QString::number(value));
            lblKeyboard[i]->setToolTip(QString());
            if (!m_module.state.LoadingSettings)
                m_settings.sliders[i] = QString::number(value);
            mark();
        });
        connect(hscrollKeyboard[i], &QSlider::sliderMoved, this,
                [this, i](int value) { lblKeyboard[i]->setText(QString::number(value)); });
    }
    connect(txtEntry4, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_module.state.LoadingSettings)
            m_settings.pwver = text;
        mark();
    });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdSelect[12], &QPushButton::clicked, this, [this] { cmdSelect_Click(12); });
    connect(cmdSelect[13], &QPushButton::clicked, this, [this] { cmdSelect_Click(13); });
    connect(cmdSaveGroup, &QPushButton::clicked, this, [this] { cmdSaveGroup_Click(); });
}

// Only user edits count as changes; loading never marks the settings changed.
void frmCenter::mark()
{
    if (!m_module.state.LoadingSettings)
        m_module.state.SettingsChanged = true;
}

// Enabling only re-enables the controls. Disabling also blanks their values, so a greyed pane
// shows nothing left from the previous user.
void frmCenter::SetSettingsEnabled(bool enabled)
{
    for (QWidget* control : {static_cast<QWidget*>(cmdSelect[12]), static_cast<QWidget*>(cmdSelect[13]),
                             static_cast<QWidget*>(cmdSave), static_cast<QWidget*>(cmdSaveGroup),
                             static_cast<QWidget*>(txtEntry4)})
        control->setEnabled(enabled);
    for (QCheckBox* box : checks)
        box->setEnabled(enabled);
    for (QComboBox* list : comboColor)
        list->setEnabled(enabled);
    for (int level = 0; level < MandatoryLevels; ++level) {
        optMandatoryYes[level]->setEnabled(enabled);
        optMandatoryNo[level]->setEnabled(enabled);
    }
    for (QSlider* slider : hscrollKeyboard)
        slider->setEnabled(enabled);
    if (enabled)
        return;
    for (QCheckBox* box : checks)
        box->setChecked(false);
    for (int level = 0; level < MandatoryLevels; ++level) {
        // An exclusive group does not let its checked button be unchecked. Exclusivity is lifted
        // for the clear and then restored.
        m_levelGroups[level]->setExclusive(false);
        optMandatoryYes[level]->setChecked(false);
        optMandatoryNo[level]->setChecked(false);
        m_levelGroups[level]->setExclusive(true);
    }
    for (int i = 0; i < SliderCount; ++i) {
        hscrollKeyboard[i]->setValue(1);
        lblKeyboard[i]->setText(u"1"_s);
        lblKeyboard[i]->setToolTip(QString());
    }
    txtEntry4->clear();
}

// A value the slider can show is set directly. Otherwise the slider is clamped while the label
// keeps the file's text. For a range of 1 to 60, a stored "90" puts the slider at 60 and the label
// at "90". An empty value puts the slider at 1 and shows the dash. Any value is shown without a
// number until the slider is moved.
void frmCenter::showSlider(int slider, const QString& stored)
{
    const SliderRange range = sliderRange(slider);
    if (sliderShowable(slider, stored)) {
        // The value is set before the label, because the valueChanged handler would overwrite the
        // label with the bare number.
        hscrollKeyboard[slider]->setValue(*sliderNumber(stored));
        lblKeyboard[slider]->setText(stored);
        lblKeyboard[slider]->setToolTip(QString());
        return;
    }
    // A value the slider cannot take stays as the file holds it until the slider is moved.
    const int n = sliderNumber(stored).value_or(range.lowest);
    hscrollKeyboard[slider]->setValue(std::clamp(n, range.lowest, range.highest));
    lblKeyboard[slider]->setText(stored.isEmpty() ? UnsetValue : stored);
    lblKeyboard[slider]->setToolTip(
        (stored.isEmpty() ? u"LAST.INI has no value here"_s
                          : u"%1 lies outside %2 to %3"_s.arg(stored).arg(range.lowest).arg(range.highest)) +
        u"; it is saved unchanged unless you move the slider."_s);
}

// Colours are placed through the names shown for the active language. Checking one radio button of
// an exclusive group unchecks the other. The Kalimbo file is only displayed here.
void frmCenter::showSettings(const UserSettings& s)
{
    const QStringList shown = shownColourNames(m_module.state.language);
    for (int list = 0; list < 3; ++list)
        comboColor[list]->setCurrentIndex(colourPosition(s.colours[list], shown));
    for (int i = 0; i < CheckBoxCount; ++i)
        checks[i]->setChecked(s.checks[i]);
    for (int level = 0; level < MandatoryLevels; ++level)
        (s.mandatory[level] ? optMandatoryYes[level] : optMandatoryNo[level])->setChecked(true);
    pnlFile6->setText(s.kalimbo);
    for (int i = 0; i < SliderCount; ++i)
        showSlider(i, s.sliders[i]);
    txtEntry4->setText(s.pwver);
}

void frmCenter::LoadUserSettings()
{
    ConsoleState& state = m_module.state;
    // LoadingSettings stays true while the widgets are filled, so the handlers leave m_settings
    // alone. The identity is cleared first, so a failed load leaves none for a later save.
    state.LoadingSettings = true;
    m_settingsFolder.reset();
    const QString subDir = lblSubDir->text().trimmed();
    // The user's folder is read wherever a link there leads, unless it leads to NETDIR or to
    // another user's folder; LAST.INI is read through the folder so judged, never by its path.
    const qv::UserFolderToRead folder = qv::userFolderToRead(m_module.netDirPath(), subDir);
    const qv::WritePlace lastIni = qv::userFilePlace(folder, LastIniName);
    CurrentIniScope scope(state, folder.readable() ? lastIni.path : QString());
    SettingsLoad loaded;
    // There are three ways to grey the pane: the load's own reason, the folder's refusal, or "not
    // a user folder". An empty sub-folder greys the pane with no reason shown.
    if (folder.readable())
        loaded = loadUserSettings(lastIni, siteDatabases(state));
    else if (folder.use == qv::UserFolderUse::ReadForNoUser)
        loaded.why = folder.refusal;
    else if (!subDir.isEmpty())
        loaded.why = u"\""_s + subDir + u"\" is not a user folder."_s;
    // The pane says why it is greyed, or nothing while it shows settings.
    lblNoSettings->setText(loaded.why);
    lblNoSettings->setVisible(!loaded.why.isEmpty());
    if (!loaded.settings) {
        SetSettingsEnabled(false);
        return;
    }
    SetSettingsEnabled(true);
    // m_settings is assigned before the widgets are filled, so it keeps exactly what the file
    // held, including slider text the sliders cannot take.
    m_settings = *loaded.settings;
    m_settingsFolder = folder.identity;
    showSettings(m_settings);
    state.LoadingSettings = false;
}

// Returns whether the whole save succeeded. userDir must be exactly what UserDirPath builds from
// its last backslash-separated part; anything else is refused before any file is touched.
bool frmCenter::SaveUserSettings(const QString& userDir)
{
    ConsoleState& state = m_module.state;
    // The folder is NETDIR's own folder of the user, built from its name alone: the save reaches
    // it level by level and never through a link, so it is not looked up here.
    const QString subDir = userDir.section(u'\\', -1);
    const bool named = qv::isValidSubDir(subDir) && qv::UserDirPath(subDir) == userDir;
    const QString folder = m_module.netDirPath() + qv::localPath(userDir);
    const QString path = QDir(folder).filePath(LastIniName);
    CurrentIniScope scope(state, path);
    const QString cannot =
        m_module.text(174, u"Cannot fully update "_s) + path + m_module.text(175, u" file. "_s);
    if (!named) {
        m_module.message(qv::PromptKind::Critical,
                         cannot + CR + CR + u"\""_s + userDir + u"\" is not a user folder."_s);
        return false;
    }
    // The identity recorded at load is passed along. The save is checked against the folder the
    // settings were read from.
    const SettingsSaveResult result = saveUserSettings(folder, m_settings, siteDatabases(state), m_settingsFolder);
    // The chain reports the first step that failed: a missing folder, a folder the save could not
    // reach, the file, then the change record.
    if (result.folderMissing)
        m_module.message(qv::PromptKind::Critical,
                         cannot + CR + CR + u"The user's folder "_s + folder + u" does not exist."_s);
    else if (!result.folder)
        // Nothing was touched: the save never reached a file.
        m_module.message(qv::PromptKind::Critical, result.folder.error() + u"; nothing was saved."_s);
    else if (!result.file)
        m_module.message(qv::PromptKind::Critical, cannot + CR + CR + result.file.error());
    else if (!result.changeRecord)
        // LAST.INI was left as it was: the record goes in first.
        m_module.message(qv::PromptKind::Critical, cannot + CR + CR +
                                                       u"The start-with-Windows change could not be added: "_s +
                                                       result.changeRecord.error());
    // When both the file and the change record failed, the chain above reported only the file. The
    // change-record error follows in its own box.
    if (!result.file && !result.changeRecord)
        m_module.message(qv::PromptKind::Critical, result.changeRecord.error());
    return result.ok();
}

void frmCenter::cmdSave_Click()
{
    // SettingsChanged is cleared only after a successful save. A failed save leaves the offer to
    // save in place when the user moves.
    if (!SaveUserSettings(m_module.state.CurrentUserDir))
        return;
    m_module.plainMessage(m_module.text(91, u"Settings were saved."_s));
    m_module.state.SettingsChanged = false;
}

void frmCenter::cmdSelect_Click(int index)
{
    // The wizard opens only for button 13. Every index other than 12 then returns.
    if (index == 13)
        ShowSettingsWizard();
    if (index != 12)
        return;
    // The file dialog starts in the network folder. A cancelled dialog returns an empty name,
    // which leaves the Kalimbo unchanged.
    const QString chosen = m_module.context()
                               .prompter
                               ->openFileName(m_module.text(144, u"Select Kalimbo"_s), m_module.netDirPath(),
                                              u"Kalimbos (*.kmb)"_s)
                               .trimmed();
    if (chosen.isEmpty())
        return;
    // Setting the panel's text fires no handler, so the change is marked here and written to
    // m_settings directly.
    mark();
    pnlFile6->setText(chosen);
    m_settings.kalimbo = chosen;
}

} // namespace corvanta
