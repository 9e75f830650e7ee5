/*
 * Builds the search-by-name dialog in code. A grid inside a frame holds the controls; tagged
 * labels and the Search button are translated by TranslateForm when a language is active. Search
 * passes the trimmed name to the supplied function: a match accepts the dialog, no match shows a
 * status line and leaves the dialog open.
 */
#include "frmDiskOp.h"

#include "TranslateForm.h"
#include "common/UserSearch.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

frmDiskOp::frmDiskOp(const Language& language, std::function<bool(const QString&)> search,
                     const QString& prompt, QWidget* parent)
    : QDialog(parent), m_search(std::move(search))
{
    setObjectName(u"frmDiskOp"_s);
    setModal(true);
    frameOp = new QGroupBox(this);
    Label9 = boldLabel(u"Step 1:"_s, frameOp);
    Label4 = new QLabel(prompt, frameOp);
    txtSearch = new QLineEdit(frameOp);
    Label8 = boldLabel(u"Step 2:"_s, frameOp);
    Label5 = new QLabel(u"Click 'Search' to start."_s, frameOp);
    cmdOp = new QPushButton(u"Search"_s, frameOp);
    cmdOp->setDefault(true);
    Label7 = boldLabel(u"Status:"_s, frameOp);
    lblStatus = new QLabel(u"Ready"_s, frameOp);
    cmdClose = new QPushButton(u"Close"_s, frameOp);
    // The tags are language table indexes. Label7, lblStatus and cmdClose carry no tag, so they
    // always stay in English.
    Label9->setProperty("tag", 151);
    Label4->setProperty("tag", 147);
    Label8->setProperty("tag", 152);
    Label5->setProperty("tag", 148);
    cmdOp->setProperty("tag", 145);

    auto* grid = new QGridLayout(frameOp);
    grid->addWidget(Label9, 0, 0);
    grid->addWidget(Label4, 0, 1, 1, 2);
    grid->addWidget(txtSearch, 1, 1);
    grid->addWidget(Label8, 2, 0);
    grid->addWidget(Label5, 2, 1);
    grid->addWidget(cmdOp, 2, 2);
    grid->addWidget(Label7, 3, 0);
    grid->addWidget(lblStatus, 3, 1);
    grid->addWidget(cmdClose, 3, 2);
    grid->setColumnStretch(1, 1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(frameOp);

    // TranslateForm skips the window itself, so the title is looked up here, with the English text
    // as the fallback.
    setWindowTitle(language.text(146, u"Search For a User by Name"_s));
    if (language.active()) {
        TranslateForm(this, language);
        // TranslateForm removed bold from every tagged control except frames, so the two step
        // labels get it back. Label7 has no tag and was never touched.
        for (QLabel* bold : {Label8, Label9}) {
            QFont font = bold->font();
            font.setBold(true);
            bold->setFont(font);
        }
    }
    // The dialog is never narrower than 442 pixels, even when its contents would fit in less.
    resize(std::max(sizeHint().width(), 442), sizeHint().height());

    connect(cmdOp, &QPushButton::clicked, this, &frmDiskOp::cmdOp_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmDiskOp::cmdClose_Click);
}

void frmDiskOp::cmdOp_Click()
{
    // A missing search function counts as no match. The search gets the trimmed text, while the
    // status line below uses the text as typed.
    if (m_search && m_search(txtSearch->text().trimmed())) {
        accept();
        return;
    }
    lblStatus->setText(noUserAtOrAfterText(txtSearch->text()));
}

void frmDiskOp::cmdClose_Click()
{
    // Close rejects the dialog, so the caller sees the dialog ended without a match.
    reject();
}

} // namespace qv
