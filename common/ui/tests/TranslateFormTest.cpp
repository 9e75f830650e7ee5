/*
 * Tests translation of a form from a language table. TranslationTag reads the leading signed
 * number of a widget's "tag" property and gives 0 outside the 16-bit range. TranslateForm walks
 * the window's child controls, tab pages, menus and actions. A positive tag puts its table entry
 * in a caption, such as a label, group title, tab text, menu title or dialog title. A negative tag
 * puts it in editable text. Each translated control takes the language's font, with bold cleared
 * except on group boxes. Tag 0, tags beyond the table, a tag sign the control has no property for,
 * and a language with an empty code all leave controls unchanged.
 */
#include "common/ui/TranslateForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Differs from the Sans that tagged() sets, so a control's font family shows whether it was
// translated.
const QString kFont = u"DejaVu Serif"_s;
const QString kEnglish = u"English"_s;

// A language with entries 0 to 20 ("Text 0" ... "Text 20"), entry 7 left empty by its file.
qv::Language german()
{
    qv::Language language;
    // A non-empty code is what lets TranslateForm act; the no-language test clears it.
    language.code = u"DEU"_s;
    language.font = kFont;
    language.title = u"Korvanta"_s;
    // Entries 0 to 20 give 21 entries, so tag n maps to entry n and tag 21 is beyond the table.
    for (int n = 0; n <= 20; ++n)
        language.table.append(n == 7 ? QString() : u"Text "_s + QString::number(n));
    return language;
}

// Creates a widget owned by parent and gives it the "tag" property that TranslateForm reads. Sans
// and bold are set so that a changed font or a cleared bold is visible.
template <class W> W* tagged(QWidget* parent, const QString& tag, bool bold = true)
{
    auto* w = new W(parent);
    w->setProperty("tag", tag);
    QFont font = w->font();
    font.setFamily(u"Sans"_s);
    font.setBold(bold);
    w->setFont(font);
    return w;
}

} // namespace

// Leading spaces and a + sign are accepted, and reading stops at the first non-digit, so "1.6"
// gives 1. No leading digit gives 0. A value outside -32768 to 32767 gives 0 rather than being
// clamped.
TEST(TranslationTag, LeadingNumberWithinSixteenBits)
{
    const struct
    {
        QString tag;
        int n;
    } cases[] = {
        {u"12"_s, 12},    {u"-12"_s, -12},       {u""_s, 0},       {u"abc"_s, 0},
        {u"12abc"_s, 12}, {u"+7"_s, 7},          {u" 5"_s, 5},     {u"-"_s, 0},
        {u"1.6"_s, 1},    {u"a12"_s, 0},         {u"0"_s, 0},      {u"32767"_s, 32767},
        {u"32768"_s, 0},  {u"-32768"_s, -32768}, {u"-32769"_s, 0}, {u"99999999999999999999"_s, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::TranslationTag(c.tag), c.n) << c.tag.toStdString();
}

// A label takes only positive tags from 1 to 20, even when the entry is empty. Tag 0, tags beyond
// the table, 40000 (read as 0) and negative tags leave the text, font and bold untouched.
TEST(TranslateForm, LabelCaptionsByTag)
{
    const struct
    {
        QString tag;
        QString caption; // after translation
        bool translated; // font changed and bold cleared
    } cases[] = {
        {u"12"_s, u"Text 12"_s, true}, {u"12abc"_s, u"Text 12"_s, true},
        {u"20"_s, u"Text 20"_s, true}, {u"7"_s, QString(), true}, // a number the file lacks: empty caption
        {u""_s, kEnglish, false},      {u"abc"_s, kEnglish, false},
        {u"0"_s, kEnglish, false},     {u"21"_s, kEnglish, false}, // beyond the table
        {u"40000"_s, kEnglish, false},                             // beyond 16 bits
        {u"-12"_s, kEnglish, false},                               // a label has no text to take it
    };
    QWidget window;
    QList<QLabel*> labels;
    // Every label shares one window, so a single call translates them all. Labels are indexed in
    // the same order as the cases.
    for (const auto& c : cases) {
        labels.append(tagged<QLabel>(&window, c.tag));
        labels.last()->setText(kEnglish);
    }
    qv::TranslateForm(&window, german());
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.tag.toStdString());
        EXPECT_EQ(labels[i]->text(), c.caption);
        EXPECT_EQ(labels[i]->font().family(), c.translated ? kFont : u"Sans"_s);
        EXPECT_EQ(labels[i]->font().bold(), !c.translated);
    }
}

// Nested controls are reached through group boxes and tab pages. A tab's text comes from its
// page's tag. Menus and their actions are translated, and so is the title of a child window
// flagged as a dialog.
TEST(TranslateForm, PositiveTagsSetCaptionsNegativeTagsSetTexts)
{
    QWidget window;
    auto* frame = tagged<QGroupBox>(&window, u"1"_s);
    auto* layout = new QVBoxLayout(frame);
    auto* button = tagged<QPushButton>(frame, u"2"_s);
    auto* check = tagged<QCheckBox>(frame, u"3"_s);
    auto* radio = tagged<QRadioButton>(frame, u"4"_s);
    auto* line = tagged<QLineEdit>(frame, u"-5"_s);
    auto* rich = tagged<QTextEdit>(frame, u"-6"_s);
    auto* plain = tagged<QPlainTextEdit>(frame, u"-8"_s);
    auto* combo = tagged<QComboBox>(frame, u"-9"_s);
    combo->setEditable(true);
    for (QWidget* w : std::initializer_list<QWidget*>{button, check, radio, line, rich, plain, combo})
        layout->addWidget(w);
    auto* tabs = new QTabWidget(&window);
    // Created without a parent; addTab reparents it under the tab widget and so inside the window.
    auto* page = tagged<QWidget>(nullptr, u"10"_s);
    tabs->addTab(page, kEnglish);
    auto* nested = tagged<QLabel>(page, u"11"_s); // inside a page inside a tab widget
    auto* menu = tagged<QMenu>(&window, u"13"_s);
    auto* action = new QAction(kEnglish, menu);
    action->setProperty("tag", u"14"_s);
    menu->addAction(action);
    auto* dialog = tagged<QWidget>(&window, u"15"_s);
    dialog->setWindowFlag(Qt::Dialog);

    qv::TranslateForm(&window, german());

    EXPECT_EQ(frame->title(), u"Text 1"_s);
    EXPECT_EQ(button->text(), u"Text 2"_s);
    EXPECT_EQ(check->text(), u"Text 3"_s);
    EXPECT_EQ(radio->text(), u"Text 4"_s);
    EXPECT_EQ(line->text(), u"Text 5"_s);
    EXPECT_EQ(rich->toPlainText(), u"Text 6"_s);
    EXPECT_EQ(plain->toPlainText(), u"Text 8"_s);
    EXPECT_EQ(combo->currentText(), u"Text 9"_s);
    EXPECT_EQ(tabs->tabText(0), u"Text 10"_s);
    EXPECT_EQ(nested->text(), u"Text 11"_s);
    EXPECT_EQ(menu->title(), u"Text 13"_s);
    EXPECT_EQ(action->text(), u"Text 14"_s);
    EXPECT_EQ(action->font().family(), kFont);
    EXPECT_EQ(dialog->windowTitle(), u"Text 15"_s);
    for (QWidget* w : std::initializer_list<QWidget*>{button, line, combo, page, nested, menu})
        EXPECT_EQ(w->font().family(), kFont) << w->metaObject()->className();
}

// A tag whose sign the control has no property for changes neither the control's text nor its
// font.
TEST(TranslateForm, ControlsWithoutThePropertyOfTheirSignStayAsTheyAre)
{
    QWidget window;
    auto* line = tagged<QLineEdit>(&window, u"5"_s); // a text box has no caption
    line->setText(kEnglish);
    auto* list = tagged<QComboBox>(&window, u"-5"_s); // a drop-down list has no edit text
    list->addItems({kEnglish, u"Other"_s});
    auto* button = tagged<QPushButton>(&window, u"-5"_s);
    button->setText(kEnglish);

    qv::TranslateForm(&window, german());

    for (QWidget* w : std::initializer_list<QWidget*>{line, list, button}) {
        EXPECT_EQ(w->font().family(), u"Sans"_s) << w->metaObject()->className();
        EXPECT_TRUE(w->font().bold()) << w->metaObject()->className();
    }
    EXPECT_EQ(line->text(), kEnglish);
    EXPECT_EQ(list->currentText(), kEnglish);
    EXPECT_EQ(button->text(), kEnglish);
}

// Group boxes take the font but keep their own bold setting. Other translated controls lose bold,
// and untagged ones keep it.
TEST(TranslateForm, FramesKeepBoldOtherControlsLoseIt)
{
    QWidget window;
    auto* frame = tagged<QGroupBox>(&window, u"1"_s, true);
    auto* plainFrame = tagged<QGroupBox>(&window, u"2"_s, false);
    auto* label = tagged<QLabel>(frame, u"3"_s, true);
    auto* untagged = tagged<QLabel>(&window, u""_s, true);

    qv::TranslateForm(&window, german());

    EXPECT_TRUE(frame->font().bold());
    EXPECT_EQ(frame->font().family(), kFont);
    EXPECT_FALSE(plainFrame->font().bold());
    EXPECT_FALSE(label->font().bold());
    EXPECT_TRUE(untagged->font().bold());
}

// An empty language code leaves everything unchanged. Once the code is set, controls are
// translated but the window's own tag is not applied to its title.
TEST(TranslateForm, NoLanguageLeavesTheWindowUntouched)
{
    qv::Language none = german();
    none.code.clear();
    QWidget window;
    window.setWindowTitle(kEnglish);
    window.setProperty("tag", u"1"_s);
    auto* label = tagged<QLabel>(&window, u"12"_s);
    label->setText(kEnglish);
    auto* line = tagged<QLineEdit>(&window, u"-12"_s);
    line->setText(kEnglish);

    qv::TranslateForm(&window, none);

    EXPECT_EQ(label->text(), kEnglish);
    EXPECT_EQ(line->text(), kEnglish);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->font().family(), u"Sans"_s);

    // With the language set the controls change, the window's own title does not.
    qv::TranslateForm(&window, german());
    EXPECT_EQ(label->text(), u"Text 12"_s);
    EXPECT_EQ(line->text(), u"Text 12"_s);
    EXPECT_EQ(window.windowTitle(), kEnglish);
}
