#include "common/ListInput.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList allFields(qv::ListReader reader)
{
    QStringList fields;
    while (!reader.atEnd()) {
        const auto field = reader.nextText();
        EXPECT_TRUE(field.ok()) << field.error().toStdString();
        if (!field)
            break;
        fields.append(*field);
    }
    return fields;
}

} // namespace

TEST(ListReader, FieldsAreSeparatedByCommasAndLineEnds)
{
    const struct
    {
        QString text;
        QStringList fields;
    } cases[] = {
        {u"\"Arial\"\r\n1,\"x\",\"Title\"\r\n"_s, {u"Arial"_s, u"1"_s, u"x"_s, u"Title"_s}},
        {u"5,\"a, b\",\"c\"\r\n2,\"d\",\"e\""_s, {u"5"_s, u"a, b"_s, u"c"_s, u"2"_s, u"d"_s, u"e"_s}},
        // A record spread over lines, and several records on one line.
        {u"5,\r\"eng\"\n\"tr\",6,\"e\",\"t\""_s,
         {u"5"_s, QString(), u"eng"_s, u"tr"_s, u"6"_s, u"e"_s, u"t"_s}},
        {u"  bare text  ,\t12 ,  \"  quoted  \"  junk,x"_s,
         {u"bare text"_s, u"12"_s, u"  quoted  "_s, u"x"_s}},
        {u"a,,b"_s, {u"a"_s, QString(), u"b"_s}},
        {u"\"two\r\nlines\",z"_s, {u"two\r\nlines"_s, u"z"_s}},
        {u"a\r\n\r\n  \r\nb\r\n\r\n"_s, {u"a"_s, u"b"_s}},
        {u"\r\n  \r\n"_s, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(allFields(qv::ListReader(c.text)), c.fields) << c.text.toStdString();
}

TEST(ListReader, NumbersAndErrors)
{
    qv::ListReader reader(u" 12.5 , -3x,\"7\",\"unclosed"_s);
    EXPECT_EQ(*reader.nextNumber(), 12.5);
    EXPECT_EQ(*reader.nextNumber(), -3);
    EXPECT_EQ(*reader.nextNumber(), 7);
    const auto broken = reader.nextText();
    EXPECT_FALSE(broken.ok());
    EXPECT_TRUE(broken.error().contains(u"line 1"_s)) << broken.error().toStdString();

    qv::ListReader cut(u"1,\"a\"\r\n2\r\n"_s);
    ASSERT_TRUE(cut.nextNumber().ok());
    ASSERT_TRUE(cut.nextText().ok());
    ASSERT_TRUE(cut.nextNumber().ok());
    EXPECT_TRUE(cut.atEnd());
    const auto missing = cut.nextText();
    EXPECT_FALSE(missing.ok());
    // The record cut short is named by the line of its last field, not the empty line after it.
    EXPECT_TRUE(missing.error().contains(u"line 2:"_s)) << missing.error().toStdString();

    qv::ListReader openQuote(u"1\r\n\r\n  \"a\r\nb"_s);
    ASSERT_TRUE(openQuote.nextNumber().ok());
    EXPECT_TRUE(openQuote.nextText().error().contains(u"line 3:"_s));
}

TEST(ListReader, LinesAreCountedAcrossEveryKindOfLineEnd)
{
    // Each field a letter of its own, so that the line it lies on is 1 + the line ends before it
    // (an LF, or a CR not followed by an LF): runs and mixes of line ends, quoted fields that span
    // lines, and a CR as the text's last byte.
    const QByteArray cases[] = {
        "a\r\rb\n\nc\r\n\r\nd,e\r\n\"f\rg\"\nh",
        "\n\r\n\ra,\"b\r\n\r\"\r\r\nc\n\r\n\rd",
        "a\r\n" + QByteArray(3000, '\r') + "b" + QByteArray(3000, '\n') + "c\r\n\r" + "\"d\n\r\"\r",
        "\"a\",\"b\",\"c\"\r\"d\"\n\"e\"\r\n\r\n",
    };
    for (const QByteArray& text : cases) {
        qv::ListReader reader(text);
        while (!reader.atEnd()) {
            const auto field = reader.nextText();
            ASSERT_TRUE(field.ok()) << field.error().toStdString();
            const qsizetype at = text.indexOf(field->at(0).toLatin1());
            int line = 1;
            for (qsizetype i = 0; i < at; ++i) {
                if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
                    ++line;
            }
            EXPECT_EQ(reader.line(), line) << field->toStdString() << " in " << text.toStdString();
        }
    }
    // An empty field left by a comma at the end of a line begins at its line end, on its line.
    qv::ListReader empty(QByteArray("a,\r\n\r\nb,\r\nc,\r"));
    for (const int line : {1, 1, 3, 3, 4}) {
        ASSERT_TRUE(empty.nextText().ok());
        EXPECT_EQ(empty.line(), line);
    }
    EXPECT_TRUE(empty.atEnd());
}

TEST(ListReader, OpenDecodesWindows1252)
{
    TempFolder dir;
    const auto reader = qv::ListReader::open(dir.write(u"UPDATED.DAT"_s, "\"\x80\xE9\"\r\n"), qv::SettingsBound);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(allFields(*reader), QStringList{u"\u20AC\u00E9"_s});
    EXPECT_FALSE(qv::ListReader::open(dir.path(u"missing.dat"_s), qv::SettingsBound).ok());

    // Each field is decoded on its own: characters beyond ASCII at a field's edges, bare or quoted,
    // beside separators and line breaks. Only a space or a TAB is a blank around a bare field; a
    // no-break space (0xA0) or an ellipsis (0x85) is part of it.
    const struct
    {
        QByteArray bytes;
        QStringList fields;
    } cases[] = {
        {"\xE9,\x80 ,\x85\r\n\xA0x\xA0", {u"\u00E9"_s, u"\u20AC"_s, u"\u2026"_s, u"\u00A0x\u00A0"_s}},
        {" \"\xE9\r\n\x80\"\xE9\xE9,\t\"\",\xFF", {u"\u00E9\r\n\u20AC"_s, QString(), u"\u00FF"_s}},
        {"\r\n\r\n\x80\r\n", {u"\u20AC"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(allFields(qv::ListReader(c.bytes)), c.fields) << c.bytes.toStdString();

    // Lines are counted in the bytes, whatever the characters before them.
    qv::ListReader late(QByteArray("\"\x80\r\n\xE9\",\xE9\r\n\r\n\x85\r\n\"open"));
    ASSERT_TRUE(late.nextText().ok());
    ASSERT_TRUE(late.nextText().ok());
    ASSERT_TRUE(late.nextText().ok());
    const auto open = late.nextText();
    ASSERT_FALSE(open.ok());
    EXPECT_TRUE(open.error().contains(u"line 5:"_s)) << open.error().toStdString();
}

TEST(ListWriter, NumbersBareTextsQuotedOneLinePerStatement)
{
    TempFolder dir;
    qv::ListWriter out;
    out.text(u"DB Updated Last"_s).text(u"\u20AC"_s).number(3).number(-1.5).endLine().endLine().number(0.5);
    EXPECT_EQ(out.contents(), u"\"DB Updated Last\",\"\u20AC\",3,-1.5\r\n\r\n.5"_s);
    const QString file = dir.path(u"Tessaron.SET"_s);
    ASSERT_TRUE(out.save(file).ok());
    EXPECT_EQ(dir.read(u"Tessaron.SET"_s), QByteArray("\"DB Updated Last\",\"\x80\",3,-1.5\r\n\r\n.5\r\n"));

    // What was written reads back field by field.
    const auto reader = qv::ListReader::open(file, qv::ListFileBound);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(allFields(*reader),
              (QStringList{u"DB Updated Last"_s, u"\u20AC"_s, u"3"_s, u"-1.5"_s, u".5"_s}));
}

TEST(ListWriter, RefusesTextsThatCannotBeReadBack)
{
    TempFolder dir;
    struct Case
    {
        QString text;
        QString named; // in the failure
    };
    const Case cases[] = {
        {u"say \"hi\""_s, u"double quote"_s},
        {u"two\r\nlines"_s, u"line break"_s},
        // Characters windows-1252 has no byte for would read back as a substitute.
        {u"Raport \u0141\u00f3d\u017a"_s, u"\"\u0141\" (U+0141)"_s},
        {u"\u041e\u0442\u0447\u0451\u0442"_s, u"(U+041E)"_s},
        {u"smile \U0001F600"_s, u"(U+1F600)"_s},
    };
    for (const Case& c : cases) {
        qv::ListWriter out;
        out.text(u"first"_s).endLine().text(c.text).endLine();
        const qv::Status saved = out.save(dir.path(u"x.RPT"_s));
        ASSERT_FALSE(saved.ok()) << c.text.toStdString();
        EXPECT_TRUE(saved.error().contains(c.named)) << saved.error().toStdString();
        EXPECT_TRUE(saved.error().contains(dir.path(u"x.RPT"_s))) << saved.error().toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.path(u"x.RPT"_s)));
    // Every character windows-1252 holds, the euro sign and accents included, is written.
    qv::ListWriter out;
    out.text(u"Caf\u00e9 \u20ac \u0160\u0153 \u00ff"_s);
    ASSERT_TRUE(out.save(dir.path(u"x.RPT"_s)).ok());
    EXPECT_EQ(dir.read(u"x.RPT"_s), QByteArray("\"Caf\xe9 \x80 \x8a\x9c \xff\"\r\n"));
}
