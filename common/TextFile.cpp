#include "TextFile.h"

#include "Paths.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

QByteArray joinCrLf(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encodeWindows1252(line);
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace

QString decodeWindows1252(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1252");
    return decoder.decode(bytes);
}

QByteArray encodeWindows1252(const QString& text)
{
    QStringEncoder encoder("windows-1252");
    return encoder.encode(text);
}

Expected<QByteArray> readFileBytes(const QString& path)
{
    QFile file(resolvePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return Expected<QByteArray>::failure(
            u"Cannot read %1: %2"_s.arg(file.fileName(), file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Expected<QByteArray>::failure(
            u"Cannot read %1: %2"_s.arg(file.fileName(), file.errorString()));
    return bytes;
}

Status writeFileBytes(const QString& path, const QByteArray& bytes)
{
    return writeFileWith(path, [&bytes](QIODevice& device) {
        return device.write(bytes) == bytes.size() ? Status() : Status::failure(device.errorString());
    });
}

Status writeFileWith(const QString& path, const std::function<Status(QIODevice&)>& write)
{
    QSaveFile file(resolvePath(path));
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(u"Cannot write %1: %2"_s.arg(file.fileName(), file.errorString()));
    if (const Status written = write(file); !written) {
        file.cancelWriting();
        return Status::failure(u"Cannot write %1: %2"_s.arg(file.fileName(), written.error()));
    }
    if (!file.commit())
        return Status::failure(u"Cannot write %1: %2"_s.arg(file.fileName(), file.errorString()));
    return {};
}

Expected<QString> readTextFile(const QString& path)
{
    const Expected<QByteArray> bytes = readFileBytes(path);
    if (!bytes)
        return bytes.status();
    return decodeWindows1252(*bytes);
}

Expected<QStringList> readTextLines(const QString& path)
{
    const Expected<QString> text = readTextFile(path);
    if (!text)
        return text.status();
    return splitLines(*text);
}

Expected<QString> readFirstLine(const QString& path)
{
    const Expected<QStringList> lines = readTextLines(path);
    if (!lines)
        return lines.status();
    return lines->isEmpty() ? QString() : lines->first();
}

Status writeTextLines(const QString& path, const QStringList& lines)
{
    return writeFileBytes(path, joinCrLf(lines));
}

Status appendTextLines(const QString& path, const QStringList& lines)
{
    QFile file(resolvePath(path));
    const QByteArray bytes = joinCrLf(lines);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size() ||
        !file.flush())
        return Status::failure(u"Cannot append to %1: %2"_s.arg(file.fileName(), file.errorString()));
    return {};
}

} // namespace qv
