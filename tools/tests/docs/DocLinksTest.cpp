// The Markdown pages (README.md and docs/*.md) link only to files and headings that exist, with
// heading anchors made as GitHub and GitLab make them, so that every link works where the pages are
// read.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString readPage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Every line of a fenced code block (its fences included) made empty: no heading or link lies
// there. Line ends stay, so a position still gives its line number.
QString withoutFencedBlocks(const QString& text)
{
    static const QRegularExpression fence(u"^ {0,3}(`{3,}|~{3,})"_s);
    QStringList lines = text.split(u'\n');
    QString open; // the fence of the block we are in
    for (QString& line : lines) {
        const QRegularExpressionMatch m = fence.match(line);
        if (open.isEmpty()) {
            if (m.hasMatch()) {
                open = m.captured(1);
                line.clear();
            }
            continue;
        }
        if (m.hasMatch() && m.captured(1).at(0) == open.at(0) && m.captured(1).size() >= open.size() &&
            line.mid(m.capturedEnd(1)).trimmed().isEmpty())
            open.clear();
        line.clear();
    }
    return lines.join(u'\n');
}

// The code spans of a text blanked out (line ends kept): a link written as code is no link.
QString withoutCodeSpans(const QString& text)
{
    QString out = text;
    qsizetype i = 0;
    while (i < out.size()) {
        if (out.at(i) != u'`') {
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i + run < out.size() && out.at(i + run) == u'`')
            ++run;
        // The span ends at the next run of exactly as many backticks.
        qsizetype close = i + run;
        qsizetype end = -1;
        while ((close = out.indexOf(u'`', close)) >= 0) {
            qsizetype closeRun = 0;
            while (close + closeRun < out.size() && out.at(close + closeRun) == u'`')
                ++closeRun;
            if (closeRun == run) {
                end = close + closeRun;
                break;
            }
            close += closeRun;
        }
        if (end < 0) {
            i += run;
            continue;
        }
        for (qsizetype k = i; k < end; ++k) {
            if (out.at(k) != u'\n')
                out[k] = u' ';
        }
        i = end;
    }
    return out;
}

// The text a heading shows: links give their text, code spans their content, emphasis and HTML
// tags nothing.
QString shownText(const QString& heading)
{
    static const QRegularExpression link(u"!?\\[([^\\]]*)\\]\\([^)]*\\)"_s);
    static const QRegularExpression tag(u"<[^>]*>"_s);
    static const QRegularExpression emphasis(u"(?<![\\p{L}\\p{N}])_+|_+(?![\\p{L}\\p{N}])"_s);
    QString shown;
    const QStringList parts = heading.split(u'`');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts[i];
        if (i % 2 == 0) // outside a code span
            part.replace(link, u"\\1"_s).remove(tag).remove(emphasis);
        shown += part;
    }
    return shown.trimmed();
}

// GitHub's anchor of a heading: lower case, every character but letters, marks, numbers, "-" and
// "_" dropped, each blank a "-".
QString anchorOf(const QString& heading)
{
    QString anchor;
    for (const char32_t c : shownText(heading).toLower().toUcs4()) {
        if (c == U' ')
            anchor += u'-';
        else if (c == U'-' || c == U'_' || QChar::isLetterOrNumber(c) || QChar::isMark(c))
            anchor += QString::fromUcs4(&c, 1);
    }
    return anchor;
}

// The anchors of a page's headings (ATX headings, "#" to "######"), in page order; a repeated
// anchor gets "-1", "-2", ... as on GitHub.
QStringList anchorsOf(const QString& page)
{
    static const QRegularExpression heading(u"^ {0,3}#{1,6}(?:[ \\t]+(.*?))?(?:[ \\t]+#+)?[ \\t]*$"_s);
    QStringList anchors;
    QHash<QString, int> seen;
    for (const QString& line : withoutFencedBlocks(page).split(u'\n')) {
        const QRegularExpressionMatch m = heading.match(line);
        if (!m.hasMatch())
            continue;
        const QString first = anchorOf(m.captured(1));
        QString anchor = first;
        while (seen.contains(anchor))
            anchor = first + u'-' + QString::number(++seen[first]);
        seen.insert(anchor, 0);
        anchors << anchor;
    }
    return anchors;
}

struct Link
{
    int line;
    QString target;
};

// The links of a page (inline links, images and link reference definitions) outside code.
QList<Link> linksOf(const QString& page)
{
    static const QRegularExpression inlineLink(
        uR"(!?\[(?:[^\[\]]|\[[^\[\]]*\])*\]\(\s*(<[^>\n]*>|[^\s)]*)(?:\s+(?:"[^"]*"|'[^']*'))?\s*\))"_s);
    static const QRegularExpression definition(uR"(^ {0,3}\[[^\]]+\]:[ \t]*(<[^>\n]*>|\S+))"_s,
                                               QRegularExpression::MultilineOption);
    const QString text = withoutCodeSpans(withoutFencedBlocks(page));
    QList<Link> links;
    for (const QRegularExpression* pattern : {&inlineLink, &definition}) {
        for (const QRegularExpressionMatch& m : pattern->globalMatch(text)) {
            QString target = m.captured(1);
            if (target.startsWith(u'<') && target.endsWith(u'>'))
                target = target.mid(1, target.size() - 2);
            links.append({int(text.left(m.capturedStart(1)).count(u'\n')) + 1, target});
        }
    }
    return links;
}

// What is wrong with each link of the page at path that leads nowhere: "<path>:<line>: <target>:
// <reason>". A link with a scheme (https:, mailto:) leaves the tree and is not followed.
QStringList brokenLinks(const QString& path)
{
    static const QRegularExpression scheme(u"^[A-Za-z][A-Za-z0-9+.-]*:"_s);
    QHash<QString, QStringList> anchorsByPage;
    QStringList broken;
    const QString page = readPage(path);
    for (const Link& link : linksOf(page)) {
        if (scheme.match(link.target).hasMatch() || link.target.startsWith(u"//"_s))
            continue;
        const auto fail = [&](const QString& reason) {
            broken << u"%1:%2: %3: %4"_s.arg(path).arg(link.line).arg(link.target, reason);
        };
        const qsizetype hash = link.target.indexOf(u'#');
        const QString file = QUrl::fromPercentEncoding(link.target.left(hash).toUtf8());
        const QString fragment =
            hash < 0 ? QString() : QUrl::fromPercentEncoding(link.target.mid(hash + 1).toUtf8());
        const QString target =
            file.isEmpty() ? path : QDir::cleanPath(QFileInfo(path).absolutePath() + u'/' + file);
        if (!QFileInfo::exists(target)) {
            fail(u"there is no file "_s + target);
            continue;
        }
        if (fragment.isEmpty())
            continue;
        if (QFileInfo(target).suffix().compare(u"md"_s, Qt::CaseInsensitive) != 0) {
            fail(target + u" is not a Markdown page, so it has no headings"_s);
            continue;
        }
        if (!anchorsByPage.contains(target))
            anchorsByPage.insert(target, anchorsOf(readPage(target)));
        if (!anchorsByPage.value(target).contains(fragment))
            fail(u"no heading of "_s + target + u" has the anchor #"_s + fragment);
    }
    return broken;
}

void writePage(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text.toUtf8());
}

TEST(DocLinks, HeadingAnchorsAreMadeAsGitHubMakesThem)
{
    const struct
    {
        const char* name;
        QString page;
        QStringList anchors;
    } cases[] = {
        {"plain words", u"## Two commands\n"_s, {u"two-commands"_s}},
        {"code spans and punctuation",
         u"## Analysis files (`.RPT`) and batches (`.RPB`)\n"_s,
         {u"analysis-files-rpt-and-batches-rpb"_s}},
        {"comma and hyphen", u"### Start-up, users and days\n"_s, {u"start-up-users-and-days"_s}},
        {"each blank a hyphen", u"# A & B\n"_s, {u"a--b"_s}},
        {"a blank before dropped punctuation stays", u"## Größe über 100 %\n"_s, {u"größe-über-100-"_s}},
        {"underscores of a name kept, emphasis dropped",
         u"## `qv_settings`, _stress_ and *stars*\n"_s,
         {u"qv_settings-stress-and-stars"_s}},
        {"a link gives its text; the closing hashes go",
         u"## [Linked](x.md) heading ##\n"_s,
         {u"linked-heading"_s}},
        {"no blank after the hashes, or inside a code block: no heading",
         u"#Hashtag\n```sh\n# a comment\n```\n    text\n"_s,
         {}},
        {"repeated headings numbered",
         u"# Notes\n## Notes\n## Notes-1\n### Notes\n"_s,
         {u"notes"_s, u"notes-1"_s, u"notes-1-1"_s, u"notes-2"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(anchorsOf(c.page), c.anchors) << c.name;
}

TEST(DocLinks, ALinkToAMissingFileOrHeadingIsFound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + u'/';
    ASSERT_TRUE(QDir().mkpath(root + u"docs"_s));
    writePage(root + u"docs/other.md"_s, u"# Other page\n\nText.\n\n## Section two\n"_s);
    writePage(root + u"notes.txt"_s, u"# Not a page\n"_s);

    const struct
    {
        const char* name;
        QString page;
        QString broken; // what the one broken link's message holds; empty: no broken link
    } cases[] = {
        {"a page", u"See [other](docs/other.md)."_s, {}},
        {"a heading of another page", u"[two](docs/other.md#section-two)"_s, {}},
        {"a heading of the page itself", u"[here](#the-end)\n\n## The end\n"_s, {}},
        {"a folder, a file, a title, angle brackets",
         u"[d](docs/) [t](notes.txt \"Notes\") [a](<docs/other.md>)"_s,
         {}},
        {"link text over two lines", u"[other\npage](docs/other.md#other-page)"_s, {}},
        {"a reference definition", u"[other][o]\n\n[o]: docs/other.md#section-two\n"_s, {}},
        {"outside the tree: not followed", u"[w](https://example.org/none.md) [m](mailto:a@b.c)"_s, {}},
        {"in code: no link", u"`[x](missing.md)`\n\n```\n[y](missing.md)\n```\n"_s, {}},
        {"a missing page", u"[gone](docs/gone.md)"_s, u"page.md:1: docs/gone.md: there is no file "_s},
        {"a missing heading", u"[three](docs/other.md#section-three)"_s,
         u"page.md:1: docs/other.md#section-three: no heading of "_s},
        {"a heading of the page itself that is missing, on line 3", u"# Top\n\n[there](#there)\n"_s,
         u"page.md:3: #there: no heading of "_s},
        {"a heading inside a code block is none", u"[c](#code)\n```\n# Code\n```\n"_s,
         u": #code: no heading"_s},
        {"a heading of a file that is no page", u"[n](notes.txt#not-a-page)"_s, u"is not a Markdown page"_s},
        {"a missing picture", u"![logo](logo.png)"_s, u"logo.png: there is no file "_s},
        {"a missing reference definition target", u"[x][r]\n\n[r]: gone.md\n"_s,
         u"page.md:3: gone.md: there is no file"_s},
    };
    for (const auto& c : cases) {
        writePage(root + u"page.md"_s, c.page);
        const QStringList broken = brokenLinks(root + u"page.md"_s);
        if (c.broken.isEmpty()) {
            EXPECT_TRUE(broken.isEmpty()) << c.name << ": " << broken.join(u"; "_s).toStdString();
        } else {
            ASSERT_EQ(broken.size(), 1) << c.name << ": " << broken.join(u"; "_s).toStdString();
            EXPECT_TRUE(broken[0].contains(c.broken)) << c.name << ": " << broken[0].toStdString();
        }
    }
}

TEST(DocLinks, TheReadmeAndTheDocsPagesLinkOnlyToWhatExists)
{
    const QString root = QStringLiteral(QV_SOURCE_DIR "/");
    const QStringList docs = QDir(root + u"docs"_s).entryList({u"*.md"_s}, QDir::Files, QDir::Name);
    ASSERT_FALSE(docs.isEmpty()) << "no pages in " << root.toStdString() << "docs";
    QStringList pages = {root + u"README.md"_s};
    for (const QString& name : docs)
        pages << root + u"docs/"_s + name;
    for (const QString& page : pages) {
        const QStringList broken = brokenLinks(page);
        EXPECT_TRUE(broken.isEmpty()) << broken.join(u'\n').toStdString();
    }
    // Every page of docs/ is reached from the front page.
    QStringList linked;
    for (const Link& link : linksOf(readPage(root + u"README.md"_s)))
        linked << link.target.section(u'#', 0, 0);
    for (const QString& name : docs)
        EXPECT_TRUE(linked.contains(u"docs/"_s + name))
            << "README.md has no link to docs/" << name.toStdString();
}

} // namespace
