#include "common/CharScan.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString with(qsizetype size, qsizetype at, char16_t c, char16_t filler)
{
    QString text(size, QChar(filler));
    text[at] = QChar(c);
    return text;
}

} // namespace

TEST(CharScan, SearchesAgreeWithACharacterByCharacterSearch)
{
    // The searches look at four lanes of eight characters, then at one lane, then at single
    // characters: the character sought (or another) at each place of those lanes, from every
    // start, must be found where a plain search finds it.
    QList<QString> texts = {u""_s, u"R"_s, u"xRECOV"_s, QString(200, u'0'), QString(70, QChar(0))};
    for (const qsizetype at : {0, 1, 7, 8, 9, 31, 32, 33, 63, 64, 70, 99}) {
        texts << with(100, at, u'R', 0) << with(100, at, u' ', u'0') << with(100, at, u'x', u'0');
        texts << with(100, at, 0x5200, u'0'); // the byte of 'R' in the other half of a character
    }
    for (const QString& text : texts) {
        for (qsizetype from = 0; from <= std::min<qsizetype>(text.size(), 40); ++from) {
            const std::string name = text.left(12).toStdString() + "... of " + std::to_string(text.size()) +
                                     " from " + std::to_string(from);
            for (const char16_t c : {u'R', u' ', u'0', char16_t(0)}) {
                EXPECT_EQ(qv::findChar(text, c, from), QStringView(text).indexOf(QChar(c), from)) << name;
                qsizetype run = from;
                while (run < text.size() && text[run] == QChar(c))
                    ++run;
                EXPECT_EQ(qv::endOfRun(text, c, from), run) << name;
            }
        }
    }
}
