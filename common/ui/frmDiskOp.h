#pragma once

#include "common/Language.h"

#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

// "Search For a User by Name" of the analysis program and the verifier: moves the user list to
// the first user whose last name equals or follows the text. Modal; each search opens it anew
// with an empty text. Enter in the name box presses Search.
class frmDiskOp : public QDialog
{
    Q_OBJECT

public:
    // search moves the list and returns whether a user was found; without a match the list
    // stays where it was and the dialog says so.
    // prompt is the English text above the name box (language entry 147).
    frmDiskOp(const Language& language, std::function<bool(const QString&)> search, const QString& prompt,
              QWidget* parent = nullptr);

    QGroupBox* frameOp = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtSearch = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* cmdOp = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* cmdClose = nullptr;

    void cmdOp_Click();
    void cmdClose_Click();

private:
    std::function<bool(const QString&)> m_search;
};

} // namespace qv
