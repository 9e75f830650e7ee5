#pragma once

#include "UserSettings.h"
#include "common/Language.h"
#include "common/files/SaveTarget.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;

namespace qv {
class Prompter;
}

namespace corvanta {

// How the wizard reaches the settings pane of the main window: it reads the pane's settings
// when it opens and, on apply, writes them back through the pane's own controls.
struct WizardPaneLink
{
    std::function<UserSettings()> read;
    std::function<void(const UserSettings&)> write;
};

// What the wizard needs from the console besides the pane.
struct WizardServices
{
    QString programDir;   // holds Wizard.<code>; ends with '/'
    QString languageCode; // the console's language code, or empty
    qv::Prompter* prompter = nullptr;
    QString messageTitle;   // the console's default message-box title
    QString profileFolder;  // where the profile dialogs open
    qv::SiteDatabases site; // the site's databases, which no profile may replace
};

// The settings wizard: seven pages over a copy of the pane's settings. Apply copies the
// wizard's values back into the pane; Cancel and the window's frame leave the pane as it was.
class frmQuickSet : public QDialog
{
    Q_OBJECT

public:
    static constexpr int LastPage = 6;
    static constexpr int PageCount = LastPage + 1;

    frmQuickSet(WizardServices services, WizardPaneLink pane, QWidget* parent = nullptr);

    int currentPage() const { return CurrentPage; }

    void ShowWizardPage();
    void CopyWizardSettings(bool toWizard);
    // The settings the wizard shows, laid over base (the settings it has no control for).
    // A slider that was not moved keeps its stored text when keepUnmovedSliders is set.
    UserSettings wizardSettings(UserSettings base, bool keepUnmovedSliders = true) const;
    // Sets every control of the wizard from s; each control's handler runs as for a user change.
    void showSettings(const UserSettings& s);

    void cmdNav_Click(int index);
    void cmdApply_Click();
    void cmdClose_Click();
    void chkSeconds_Click(bool checked);
    void hscrollKeyboard_Change(int index);
    void cmdLoadProfile_Click();
    void cmdSaveProfile_Click(int index);
    // Reads ProfilePath into the wizard's controls, and writes them into it.
    void LoadProfile();
    void SaveProfile();

    QString ProfilePath;

    // Pages and navigation.
    QStackedWidget* pages;
    std::array<QGroupBox*, PageCount> pnlQuick{};
    std::array<QPushButton*, 4> cmdNav{};
    QPushButton* cmdClose;
    QPushButton* cmdApply;
    QPushButton* cmdLoadProfile;
    std::array<QPushButton*, 2> cmdSaveProfile{};
    // Headings (index 5 is the page counter).
    std::array<QLabel*, 30> Label6{};

    // Settings controls, named and indexed as on the settings pane.
    std::array<QComboBox*, 3> comboColor{};
    std::array<QLabel*, 3> lblColor{};
    std::array<QCheckBox*, CheckBoxCount> checks{}; // only the boxes the wizard shows are set
    std::array<QRadioButton*, MandatoryLevels> optMandatoryYes{};
    std::array<QRadioButton*, MandatoryLevels> optMandatoryNo{};
    std::array<QSlider*, SliderCount> hscrollKeyboard{};
    std::array<QLabel*, SliderCount> lblKeyboard{};
    QLabel* pnlKeyboard20; // the caption of the rest-per-level row

private:
    void buildPages();
    void Form_Load();
    QString text(int entry, const QString& english) const { return m_language.text(entry, english); }

    WizardServices m_services;
    WizardPaneLink m_pane;
    qv::Language m_language;
    QStringList m_colourTexts;
    int CurrentPage = 0;
    // The pane's settings as the wizard opened (or as the last profile load left them), with the
    // slider values the controls then showed: a slider not moved since keeps its stored text.
    UserSettings m_base;
    std::array<int, SliderCount> m_shownSliders{};
};

// The value a slider shows for a stored text: the number when in range, else the nearest end of
// the range (the lowest for a missing value).
int shownSliderValue(int slider, const QString& stored);

} // namespace corvanta
