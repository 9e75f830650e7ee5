#pragma once

#include "ShellState.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {
class Prompter;
}

namespace pellaxis {

// "Report/Graph Options": the titles, logo and graph choices every report reads. Modeless,
// loaded once and hidden by Close; every value lives in its controls.
class frmOptions : public QDialog
{
    Q_OBJECT

public:
    frmOptions(ProgramState& state, qv::Prompter& prompter, QWidget* parent = nullptr);

    std::array<QGroupBox*, 2> frameOptions{};
    std::array<QGroupBox*, 2> SSFrame1{};
    QGroupBox* SSFrame2 = nullptr;
    QGroupBox* SSFrame3 = nullptr;
    QGroupBox* frameData = nullptr;
    QLineEdit* txtRptTitle = nullptr;
    QLineEdit* txtSubTitle = nullptr;
    QLineEdit* txtTitle = nullptr;
    QLineEdit* txtFootNote = nullptr;
    QLineEdit* txtResultGroup = nullptr;
    QLineEdit* txtResolution = nullptr;
    std::array<QCheckBox*, 5> chksummary{};
    QCheckBox* chkFrequency = nullptr;
    QLabel* pctLogo = nullptr;
    std::array<QPushButton*, 2> cmdLogo{};
    std::array<QRadioButton*, 2> optUniverse{};
    std::array<QRadioButton*, 3> optGroupData{};
    std::array<QLabel*, 7> Label6{};
    QLabel* lblResolution = nullptr;
    QPushButton* cmdClose = nullptr;

    void cmdClose_Click();
    void cmdLogo_Click(int index);
    void optUniverse_Click();
    // frameData and optGroupData enabled exactly when optUniverse(0) ("Groups") is chosen.
    void EnableGroupDataOptions();

private:
    ProgramState& m_state;
    qv::Prompter& m_prompter;
};

} // namespace pellaxis
