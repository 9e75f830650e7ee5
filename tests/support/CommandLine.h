#pragma once

// The command line of a developer tool (the benchmarks, the demo network's writer, the loader's
// driver): --help and -h print its usage and end it with 0; an option it does not know, an option
// without its value, a value that is not a count of 1 or more where one is wanted (a value named
// "N"), nor a date yyyy-MM-dd to its last character where one is, and too many or too few arguments print why and its usage and
// end it with 2, before it does or writes anything. "--" ends the options: what follows it is taken
// as arguments, even when it begins with '-'.
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <utility>

namespace qv::bench {

// One option: "--users" with a value named "N" (a whole number), with a value of another name
// ("DIR", a text), or a flag without one (an empty value name).
struct Option
{
    QString name;
    QString value;
    QString help;
};

class CommandLine
{
public:
    // program: the name the usage gives; arguments: the arguments besides the options as the usage
    // shows them ("DIR [PROGRAM_DIR]"), of which fewest to most are taken; about: what it does.
    CommandLine(QString program, QString about, QList<Option> options, QString arguments = {}, qsizetype fewest = 0,
                qsizetype most = 0)
        : m_program(std::move(program)), m_about(std::move(about)), m_options(std::move(options)),
          m_argumentsShown(std::move(arguments)), m_fewest(fewest), m_most(most)
    {
    }

    // Reads the command line (argv as main() has it, before anything else reads it). nullopt when
    // the tool goes on; otherwise the exit status it ends with, its usage printed.
    std::optional<int> read(int argc, char** argv)
    {
        QStringList args;
        for (int i = 1; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        return read(args);
    }

    std::optional<int> read(const QStringList& args)
    {
        for (const QString& arg : args) {
            if (arg == QLatin1StringView("--"))
                break;
            if (arg == QLatin1StringView("--help") || arg == QLatin1StringView("-h")) {
                std::printf("%s", usage().toLocal8Bit().constData());
                std::fflush(stdout);
                return 0;
            }
        }
        bool optionsEnd = false;
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& arg = args[i];
            if (optionsEnd || !arg.startsWith(u'-') || arg.size() == 1) {
                m_arguments << arg;
                continue;
            }
            if (arg == QLatin1StringView("--")) {
                optionsEnd = true;
                continue;
            }
            const qsizetype equals = arg.indexOf(u'=');
            const QString name = equals < 0 ? arg : arg.left(equals);
            const Option* option = find(name);
            if (!option)
                return refuse(QStringLiteral("unknown option %1").arg(arg));
            if (option->value.isEmpty()) {
                if (equals >= 0)
                    return refuse(QStringLiteral("%1 takes no value").arg(name));
                m_values.insert(name, QString());
                continue;
            }
            QString value;
            if (equals >= 0)
                value = arg.mid(equals + 1);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                return refuse(QStringLiteral("%1 needs a value (%1 %2)").arg(name, option->value));
            if (option->value == QLatin1StringView("N")) {
                bool whole = false;
                const int count = value.toInt(&whole);
                if (!whole)
                    return refuse(QStringLiteral("%1 needs a whole number, not \"%2\"").arg(name, value));
                if (count < 1)
                    return refuse(QStringLiteral("%1 needs 1 or more, not %2").arg(name, value));
            }
            if (option->value == DateValue) {
                // The whole text is the date: nothing may follow it.
                const QDate date = QDate::fromString(value, Qt::ISODate);
                if (!date.isValid() || date.toString(Qt::ISODate) != value)
                    return refuse(QStringLiteral("%1 needs a date %2, not \"%3\"").arg(name, QString(DateValue), value));
            }
            m_values.insert(name, value);
        }
        if (m_arguments.size() < m_fewest || m_arguments.size() > m_most) {
            if (m_most == 0)
                return refuse(QStringLiteral("unexpected argument %1").arg(m_arguments.constFirst()));
            return refuse(m_arguments.size() < m_fewest ? QStringLiteral("too few arguments")
                                                        : QStringLiteral("too many arguments"));
        }
        return std::nullopt;
    }

    // The value name of an option whose value is a date ("--today yyyy-MM-dd").
    static constexpr QLatin1StringView DateValue{"yyyy-MM-dd"};

    bool offers(const QString& name) const { return find(name) != nullptr; }
    bool isSet(const QString& name) const { return m_values.contains(name); }
    QString text(const QString& name, const QString& fallback = {}) const { return m_values.value(name, fallback); }
    int number(const QString& name, int fallback) const
    {
        return m_values.contains(name) ? m_values.value(name).toInt() : fallback;
    }
    // The arguments besides the options, in order.
    const QStringList& arguments() const { return m_arguments; }
    const QString& program() const { return m_program; }

    // Refuses the command line after it was read (a count too small, options that do not go
    // together): prints why and the usage; the exit status, 2.
    int refuse(const QString& why) const
    {
        std::fprintf(stderr, "%s: %s\n%s", m_program.toLocal8Bit().constData(), why.toLocal8Bit().constData(),
                     usage().toLocal8Bit().constData());
        return 2;
    }
    // Refuses a whole-number option given below least; nullopt when it is not given or is least
    // or more.
    std::optional<int> refuseBelow(const QString& name, int least) const
    {
        if (!isSet(name) || number(name, least) >= least)
            return std::nullopt;
        return refuse(QStringLiteral("%1 needs %2 or more, not %3").arg(name).arg(least).arg(text(name)));
    }

    QString usage() const
    {
        QString line = QStringLiteral("usage: ") + m_program;
        for (const Option& option : m_options)
            line += QStringLiteral(" [%1%2]").arg(option.name,
                                                  option.value.isEmpty() ? QString() : u' ' + option.value);
        if (!m_argumentsShown.isEmpty())
            line += u' ' + m_argumentsShown;
        QString text = line + u'\n';
        if (!m_about.isEmpty())
            text += u'\n' + m_about + u'\n';
        text += QStringLiteral("\noptions:\n");
        for (const Option& option : m_options) {
            const QString shown = option.name + (option.value.isEmpty() ? QString() : u' ' + option.value);
            text += QStringLiteral("  %1  %2\n").arg(shown.leftJustified(16), option.help);
        }
        text += QStringLiteral("  %1  %2\n").arg(QStringLiteral("-h, --help").leftJustified(16),
                                                 QStringLiteral("print this usage and end"));
        return text;
    }

private:
    const Option* find(const QString& name) const
    {
        for (const Option& option : m_options) {
            if (option.name == name)
                return &option;
        }
        return nullptr;
    }

    QString m_program;
    QString m_about;
    QList<Option> m_options;
    QString m_argumentsShown;
    qsizetype m_fewest = 0;
    qsizetype m_most = 0;
    QHash<QString, QString> m_values;
    QStringList m_arguments;
};

} // namespace qv::bench
