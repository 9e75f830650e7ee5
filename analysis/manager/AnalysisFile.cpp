#include "AnalysisFile.h"

#include "AnalysisFields.h"
#include "common/TextFile.h"
#include "common/files/FolderWalk.h"
#include "common/files/FileOpen.h"
#include "common/files/Paths.h"
#include "shell/ShellState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

FileResult<QString> filePath(const QString& netFolder, const QString& name, const QString& extension)
{
    const FileStatus checked = CheckAnalysisName(netFolder, name, extension);
    if (!checked)
        return checked;
    return qv::resolvePath(netFolder + name + extension);
}

FileStatus refuseName(const QString& name, const QString& why)
{
    return FileStatus::failure(FileFault::BadName, u"The name \"%1\" cannot be used: %2."_s.arg(name, why));
}

const QString OutsideFolder = u"its file would lie outside the network folder"_s;

// A link at the name is never read or written through, wherever it leads.
FileStatus refuseLink(const QString& name, const QString& path)
{
    return refuseName(name, qv::linkMessage(path));
}

// Whether a name may hold the character without a closer look: printable ASCII other than '/',
// '\\' and '"'.
constexpr bool isPlainAscii(char16_t u)
{
    return u >= 0x20 && u < 0x7F && u != u'/' && u != u'\\' && u != u'"';
}

// How many characters from the start of the name are plain ASCII: eight at a time where the
// processor allows, since a batch may name tens of thousands of analyses of hundreds of
// characters each.
qsizetype plainAsciiPrefix(QStringView name)
{
    const char16_t* text = name.utf16();
    qsizetype i = 0;
#ifdef __SSE2__
    for (; i + 8 <= name.size(); i += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        // Compared as signed: a character from 0x8000 on reads as negative and is not above 0x1F.
        __m128i plain = _mm_and_si128(_mm_cmpgt_epi16(c, _mm_set1_epi16(0x1F)),
                                      _mm_cmplt_epi16(c, _mm_set1_epi16(0x7F)));
        for (const char16_t special : {u'/', u'\\', u'"'})
            plain = _mm_andnot_si128(_mm_cmpeq_epi16(c, _mm_set1_epi16(short(special))), plain);
        if (_mm_movemask_epi8(plain) != 0xFFFF)
            break;
    }
#endif
    while (i < name.size() && isPlainAscii(text[i]))
        ++i;
    return i;
}

// The rule's checks of the name's own characters.
FileStatus checkNameText(const QString& name)
{
    if (name.trimmed().isEmpty())
        return FileStatus::failure(FileFault::BadName, u"The name is blank."_s);
    for (const QChar c : QStringView(name).sliced(plainAsciiPrefix(name))) {
        const char16_t u = c.unicode();
        if (isPlainAscii(u))
            continue;
        if (c == u'/' || c == u'\\' || c == u'"')
            return refuseName(name, u"it holds %1"_s.arg(c));
        // ASCII's control characters are told without category()'s look-up.
        if (u < 0x80 || c.category() == QChar::Other_Control)
            return refuseName(name, u"it holds a control character"_s);
    }
    return {};
}

} // namespace

FileStatus CheckAnalysisName(const QString& netFolder, const QString& name, const QString& extension)
{
    if (const FileStatus text = checkNameText(name); !text)
        return text;
    const QString path = qv::localPath(netFolder) + name + extension;
    if (const QString resolved = qv::resolvePath(path); QFileInfo(resolved).isSymLink())
        return refuseLink(name, resolved);
    if (!qv::isInside(QFileInfo(path).absoluteFilePath(), qv::localPath(netFolder)))
        return refuseName(name, OutsideFolder);
    return {};
}

AnalysisNameRule::AnalysisNameRule(const QString& netFolder) : m_netFolder(netFolder)
{
    // In an existing folder spelled absolute and clean, a name free of '/' names an entry of the
    // folder itself, whose file lies inside the folder unless the entry is a link: one listing
    // answers for every name. Any other folder is left to the full check.
    const QString folder = qv::localPath(netFolder);
    const bool plain = folder.startsWith(u'/') && folder.endsWith(u'/') &&
                       (folder.size() == 1 || QDir::cleanPath(folder) + u'/' == folder);
    if (plain && QFileInfo(folder).isDir())
        m_listing.emplace(folder);
}

FileStatus AnalysisNameRule::check(const QString& name, const QString& extension) const
{
    if (!m_listing)
        return CheckAnalysisName(m_netFolder, name, extension);
    if (const FileStatus text = checkNameText(name); !text)
        return text;
    // Only a link can lead outside: in a folder without any (the usual network folder) no name is
    // looked up.
    if (!m_listing->holdsLinks())
        return {};
    if (const QFileInfo* entry = m_listing->find(name + extension); entry && entry->isSymLink())
        return refuseLink(name, entry->filePath());
    return {};
}

FileStatus CheckSavedAnalysisName(const QString& name)
{
    if (const qsizetype at = qv::firstNotWindows1252(name); at >= 0)
        return refuseName(name, u"it holds the character %1, which a batch file cannot hold"_s.arg(
                                    qv::describeCharacter(name, at)));
    return {};
}

QString NameOnDisk(const QString& path)
{
    const QString file = QFileInfo(path).fileName();
    const qsizetype dot = file.lastIndexOf(u'.');
    return dot < 0 ? file : file.left(dot);
}

FileResult<QString> AnalysisFilePath(const QString& netFolder, const QString& name)
{
    return filePath(netFolder, name, u".RPT"_s);
}

FileResult<QString> AnalysisGraphPath(const QString& netFolder, const QString& name)
{
    return filePath(netFolder, name, u".gsp"_s);
}

FileResult<QString> BatchFilePath(const QString& netFolder, const QString& name)
{
    return filePath(netFolder, name, u".RPB"_s);
}

FileResult<AnalysisKind> ReadAnalysisKind(const QString& netFolder, const QString& name)
{
    FileResult<FieldReader> reader = FieldReader::open(AnalysisFilePath(netFolder, name));
    if (!reader)
        return reader.status();
    AnalysisKind kind;
    if (const FileStatus read = reader->number(kind.ReportTab, Width::Integer, u"the analysis kind"_s); !read)
        return read;
    if (const FileStatus read = reader->number(kind.ReportSubTab, Width::Integer, u"the analysis kind"_s);
        !read)
        return read;
    return kind;
}

QString AnalysisReadName(int& Mode, const QString& comboReportsText, const QString& batchItemName)
{
    if (Mode == -2) {
        Mode = -1;
        return batchItemName;
    }
    return comboReportsText;
}

void SetLastAnalysisName(ProgramState& state, int Mode, const QString& comboReportsText)
{
    const int tab = state.ReportTab;
    const int subTab = state.ReportSubTab;
    if (tab < 0 || tab >= int(state.LastAnalysisName.size()) || subTab < 0 ||
        subTab >= int(state.LastAnalysisName[0].size()))
        return;
    state.LastAnalysisName[tab][subTab] = Mode != 0 ? comboReportsText : QString();
}

bool AddSavedName(QStringList& names, const QString& name)
{
    if (names.contains(name, Qt::CaseSensitive))
        return false;
    names.append(name);
    return true;
}

QString SavedMessage(const AnalysisKind& kind)
{
    struct Saved
    {
        AnalysisKind kind;
        const char16_t* message;
    };
    static constexpr Saved messages[] = {
        {{0, 0}, u"Your detail analysis activity analysis was saved."},
        {{0, 1}, u"Your detail analysis applications analysis was saved."},
        {{1, 0}, u"Your summary analysis activity analysis was saved."},
        {{2, 0}, u"Your group activity analysis was saved."},
        {{2, 1}, u"Your group analysis time series analysis was saved."},
        {{3, 0}, u"Your posture analysis was saved."},
        {{3, 1}, u"Your discomfort analysis was saved."},
    };
    for (const Saved& saved : messages)
        if (saved.kind == kind)
            return QString::fromUtf16(saved.message);
    return {};
}

QString RestoredLogoPath(const QString& logoPath, const QString& defaultLogoPath)
{
    QString path = logoPath;
    if (path.isEmpty())
        path = defaultLogoPath;
    // Only nothing at the name takes the default; anything else there is said when a report
    // would show it (logoSizeRefusals).
    if (qv::lookAtName(path).nothing())
        path = defaultLogoPath;
    return path;
}

} // namespace pellaxis
