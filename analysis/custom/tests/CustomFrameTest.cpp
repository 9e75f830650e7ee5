/*
 * Checks CustomFrame::headLine: without a language it gives "Printed" and the print date. With a
 * language table and a date-name translator it adds the trimmed user and company, and a subtitle
 * replaces the whole line.
 */
#include "custom/CustomFrame.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using pellaxis::CustomFrame;
using pellaxis::CustomFrameOptions;

namespace {

TEST(CustomFrameTest, HeadLineWithAndWithoutALanguage)
{
    CustomFrameOptions options;
    options.printDate = u"Monday, March 2, 2026"_s;
    // The padding spaces are meant to be trimmed in the expected line.
    options.userName = u" Lee "_s;
    options.company = u" Acme "_s;
    EXPECT_EQ(CustomFrame::headLine(options), u"Printed Monday, March 2, 2026"_s);

    options.language.code = u"FRA"_s;
    // The table is sized to hold the entries the head line reads; the others stay empty.
    options.language.table = QStringList(200);
    options.language.table[65] = u"Imprimé"_s;
    options.language.table[189] = u"par"_s;
    options.language.table[158] = u"de"_s;
    options.translateDateNames = [](const QString& text) {
        return QString(text).replace(u"Monday"_s, u"lundi"_s);
    };
    EXPECT_EQ(CustomFrame::headLine(options), u"Imprimé lundi, March 2, 2026 par Lee de Acme"_s);

    options.subTitle = u"Spring"_s;
    EXPECT_EQ(CustomFrame::headLine(options), u"Spring"_s);
}

} // namespace
