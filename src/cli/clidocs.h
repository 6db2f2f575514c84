#pragma once

#include <QString>

// Documents made from the command declarations, so they cannot drift from
// what the program parses.

// The bash completion script for tollbeam-cli.
QString BashCompletionScript();

// `manTemplate` with @GLOBAL_OPTIONS@ and @COMMANDS@ replaced by the global
// options and every command with its arguments and options, in man(7) markup.
QString ManualPage(const QString &manTemplate);
