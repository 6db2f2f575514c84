/*
 * Generates the bash completion script and the man page text from CommandDeclarations and
 * GlobalOptionDeclarations. The completion script is a fixed template whose six placeholders get
 * the global options, the command words, one case arm per group and one per command built by
 * CommandCase. Groups derives the group words from the first word of each command name. The man
 * page replaces two markers in a template with tagged paragraphs built by OptionItem, with Roff
 * escaping all declared text.
 */
#include "cli/clidocs.h"

#include "cli/cliparser.h"

#include <QStringList>

namespace {

// --- bash ---------------------------------------------------------------

QString Quoted(const QStringList &words)
{
    // One compgen -W word list: the words joined by spaces inside double quotes.
    return u'"' + words.join(u' ') + u'"';
}

QStringList Spellings(const OptionDeclaration &o)
{
    // One-letter names become "-x" and longer ones "--name"; Names {o, output} gives "-o" and
    // "--output".
    QStringList names;
    for (const QString &name : o.Names)
        names << (name.size() == 1 ? u'-' + name : QStringLiteral("--") + name);
    return names;
}

// The shell words that complete a value of that kind (into COMPREPLY).
QString CompleteValue(ValueKind kind, const QStringList &choices)
{
    // File completes any path and Folder only directories. Choice and DataFile offer the declared
    // choices, and Interface offers the entries of /sys/class/net. Text, Number and Date produce
    // ":", a no-op, so their case arm still has a command but completes nothing.
    switch (kind) {
    case ValueKind::File:
        return QStringLiteral("_filedir");
    case ValueKind::Folder:
        return QStringLiteral("_filedir -d");
    case ValueKind::Choice:
    case ValueKind::DataFile:
        return QStringLiteral("COMPREPLY=($(compgen -W %1 -- \"$cur\"))").arg(Quoted(choices));
    case ValueKind::Interface:
        return QStringLiteral(
            "COMPREPLY=($(compgen -W \"$(ls /sys/class/net 2>/dev/null)\" -- \"$cur\"))");
    case ValueKind::Text:
    case ValueKind::Number:
    case ValueKind::Date:
        break;
    }
    return QStringLiteral(":");
}

// The group words ("tariffs") and their subcommands, in declaration order.
QList<QPair<QString, QStringList>> Groups()
{
    // A new group starts only when the first word changes from the previous declaration. Commands
    // of one group must therefore be declared next to each other; otherwise the group word appears
    // twice. A one-word command such as "report" becomes a group with no subcommands.
    QList<QPair<QString, QStringList>> groups;
    for (const CommandDeclaration &decl : CommandDeclarations()) {
        const QString first = decl.Name.section(u' ', 0, 0);
        const QString sub = decl.Name.section(u' ', 1);
        if (groups.isEmpty() || groups.constLast().first != first)
            groups.append({first, {}});
        if (!sub.isEmpty())
            groups.last().second << sub;
    }
    return groups;
}

QString CommandCase(const CommandDeclaration &decl)
{
    // --help is offered for every command. Value options also go into value_options so the
    // argument-index helper skips the word after them.
    QStringList options{QStringLiteral("--help")};
    QStringList valueOptions;
    QString valueCases;
    for (const OptionDeclaration &o : decl.Options) {
        const QStringList names = Spellings(o);
        options << names;
        if (!o.TakesValue())
            continue;
        valueOptions << names;
        // When the previous word is a value option, its value is completed and the function
        // returns without offering options.
        valueCases += QStringLiteral("                %1)\n                    %2\n"
                                     "                    return\n                    ;;\n")
                          .arg(names.join(QStringLiteral(" | ")), CompleteValue(o.Kind, o.Choices));
    }
    QString arguments;
    // Arms are keyed by the positional index, from 0. A position past the last declared argument
    // matches no arm and completes nothing.
    for (int i = 0; i < decl.Arguments.size(); ++i) {
        const ArgumentDeclaration &a = decl.Arguments[i];
        arguments += QStringLiteral("                %1) %2 ;;\n")
                         .arg(i)
                         .arg(CompleteValue(a.Kind, a.Choices));
    }
    // The arm label is the full command name, such as "bookmarks find", matching $command after
    // the script has appended the subcommand word.
    QString text = QStringLiteral("        \"%1\")\n").arg(decl.Name);
    text += QStringLiteral("            options=%1\n").arg(Quoted(options));
    text += QStringLiteral("            value_options=%1\n").arg(Quoted(valueOptions));
    // A command without value options gets no case $prev block at all.
    if (!valueCases.isEmpty())
        text += QStringLiteral("            case $prev in\n%1            esac\n").arg(valueCases);
    text += QStringLiteral("            if [[ $cur == -* ]]; then\n"
                           "                COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
                           "                return\n"
                           "            fi\n"
                           "            _tollbeam_cli_argument_index \"$value_options\"\n"
                           "            case $argument in\n%1            esac\n"
                           "            ;;\n")
                .arg(arguments);
    return text;
}

// --- man ----------------------------------------------------------------

// Text for a man page: backslashes and hyphens escaped, no line starting
// with a control character.
QString Roff(const QString &text)
{
    QString out = text;
    // Backslashes are escaped before hyphens, so the backslash added to each hyphen is not escaped
    // again. For example, "a-b\c" becomes "a\-b\ec".
    out.replace(u'\\', QStringLiteral("\\e"));
    out.replace(u'-', QStringLiteral("\\-"));
    // A line starting with "." or "'" would be read as a request. The zero-width "\&" in front
    // keeps it as text; only the start of the whole text is checked.
    if (out.startsWith(u'.') || out.startsWith(u'\''))
        out.prepend(QStringLiteral("\\&"));
    return out;
}

QString Bold(const QString &text)
{
    // Switches to bold and back to roman, with the text escaped in between.
    return QStringLiteral("\\fB") + Roff(text) + QStringLiteral("\\fR");
}
QString Italic(const QString &text)
{
    return QStringLiteral("\\fI") + Roff(text) + QStringLiteral("\\fR");
}

// Builds one tagged paragraph. For Output the tag reads "-o, --output FILE"; a Choice shows its
// choices joined by "|" instead of a value name.
QString OptionItem(const OptionDeclaration &o)
{
    QStringList names;
    for (const QString &name : Spellings(o))
        names << Bold(name);
    QString head = names.join(QStringLiteral(", "));
    if (o.Kind == ValueKind::Choice)
        head += u' ' + Italic(o.Choices.join(u'|'));
    else if (o.TakesValue())
        head += u' ' + Italic(o.ValueName.toUpper());
    QString description = o.Description;
    // Qt's help shows values as <file>; the manual as FILE.
    if (o.TakesValue())
        description.replace(u'<' + o.ValueName + u'>', o.ValueName.toUpper());
    return QStringLiteral(".TP\n%1\n%2\n").arg(head, Roff(description));
}

} // namespace

QString BashCompletionScript()
{
    // "help" and every group word are the first-word completions. Groups with subcommands also get
    // an arm that completes the subcommand, or appends it to $command and moves i past it.
    QStringList commands{QStringLiteral("help")};
    QString groupCases;
    for (const auto &[group, subs] : Groups()) {
        commands << group;
        if (subs.isEmpty())
            continue;
        groupCases += QStringLiteral("        %1)\n"
                                     "            if ((i >= cword)); then\n"
                                     "                COMPREPLY=($(compgen -W %2 -- \"$cur\"))\n"
                                     "                return\n"
                                     "            fi\n"
                                     "            command+=\" ${words[i]}\"\n"
                                     "            ((i++))\n"
                                     "            ;;\n")
                          .arg(group, Quoted(subs));
    }
    QStringList globalOptions;
    QStringList globalValueOptions;
    QString globalValueCases;
    // Global value options become the pattern that skips two words while the script walks past
    // global options.
    for (const OptionDeclaration &o : GlobalOptionDeclarations()) {
        globalOptions << Spellings(o);
        if (!o.TakesValue())
            continue;
        globalValueOptions << Spellings(o);
        globalValueCases +=
            QStringLiteral("            %1)\n                %2\n"
                           "                return\n                ;;\n")
                .arg(Spellings(o).join(QStringLiteral(" | ")), CompleteValue(o.Kind, o.Choices));
    }
    QString commandCases;
    for (const CommandDeclaration &decl : CommandDeclarations())
        commandCases += CommandCase(decl);

    // The placeholders are filled as follows: %1 is the global value-option pattern, %2 their
    // value completions, %3 the global options, %4 the command words, %5 the group arms and %6 the
    // command arms.
    QString script = QStringLiteral(
        "# bash completion for tollbeam-cli                         -*- shell-script -*-\n"
        "# Made from the command declarations of tollbeam-cli at build time.\n"
        "\n"
        "# Sets $argument to the index of the positional argument being completed:\n"
        "# the words after the command that are neither options nor their values.\n"
        "_tollbeam_cli_argument_index()\n"
        "{\n"
        "    local value_options=\" $1 \" j ended=0\n"
        "    argument=0\n"
        "    for ((j = i; j < cword; j++)); do\n"
        "        if ((ended)); then\n"
        "            ((argument++))\n"
        "        elif [[ ${words[j]} == -- ]]; then\n"
        "            ended=1\n"
        "        elif [[ ${words[j]} == -* ]]; then\n"
        "            [[ ${words[j]} != *=* && $value_options == *\" ${words[j]} \"* ]] && ((j++))\n"
        "        else\n"
        "            ((argument++))\n"
        "        fi\n"
        "    done\n"
        "}\n"
        "\n"
        "_tollbeam_cli()\n"
        "{\n"
        "    local cur prev words cword split\n"
        "    _init_completion -s || return\n"
        "\n"
        "    # The global options come before the command.\n"
        "    local i=1\n"
        "    while ((i < cword)); do\n"
        "        case ${words[i]} in\n"
        "            %1) ((i += 2)) ;;\n"
        "            -*) ((i++)) ;;\n"
        "            *) break ;;\n"
        "        esac\n"
        "    done\n"
        "    if ((i >= cword)); then\n"
        "        case $prev in\n"
        "%2"
        "        esac\n"
        "        if [[ $cur == -* ]]; then\n"
        "            COMPREPLY=($(compgen -W %3 -- \"$cur\"))\n"
        "        else\n"
        "            COMPREPLY=($(compgen -W %4 -- \"$cur\"))\n"
        "        fi\n"
        "        return\n"
        "    fi\n"
        "\n"
        "    local command=${words[i]} options value_options argument\n"
        "    ((i++))\n"
        "    case $command in\n"
        "        help)\n"
        "            ((i >= cword)) && COMPREPLY=($(compgen -W %4 -- \"$cur\"))\n"
        "            return\n"
        "            ;;\n"
        "%5"
        "    esac\n"
        "    case $command in\n"
        "%6"
        "    esac\n"
        "} &&\n"
        "    complete -F _tollbeam_cli tollbeam-cli\n"
        "\n"
        "# ex: filetype=sh\n");
    // The multi-argument arg() replaces all six placeholders in one pass, so a "%" inside an
    // inserted text is not taken as a placeholder.
    return script.arg(globalValueOptions.join(QStringLiteral(" | ")), globalValueCases,
                      Quoted(globalOptions), Quoted(commands), groupCases, commandCases);
}

// Each command becomes a tagged paragraph with its optional arguments in brackets. The Details
// text follows as a plain paragraph, and the command's options are indented between .RS and .RE.
// Commands without options get no indented block.
QString ManualPage(const QString &manTemplate)
{
    QString global;
    for (const OptionDeclaration &o : GlobalOptionDeclarations())
        global += OptionItem(o);
    QString commands;
    for (const CommandDeclaration &decl : CommandDeclarations()) {
        QString head = Bold(decl.Name);
        for (const ArgumentDeclaration &a : decl.Arguments)
            head += u' ' + (a.Optional ? u'[' + Italic(a.Name) + u']' : Italic(a.Name));
        commands += QStringLiteral(".TP\n%1\n%2\n").arg(head, Roff(decl.Summary));
        if (!decl.Details.isEmpty())
            commands += Roff(decl.Details) + u'\n';
        if (decl.Options.isEmpty())
            continue;
        commands += QStringLiteral(".RS\n");
        for (const OptionDeclaration &o : decl.Options)
            commands += OptionItem(o);
        commands += QStringLiteral(".RE\n");
    }
    QString page = manTemplate;
    // Each marker is replaced together with its newline, so the marker line disappears; the
    // generated text ends each entry with its own newline. A template without a marker keeps that
    // part unchanged.
    page.replace(QStringLiteral("@GLOBAL_OPTIONS@\n"), global);
    page.replace(QStringLiteral("@COMMANDS@\n"), commands);
    return page;
}
