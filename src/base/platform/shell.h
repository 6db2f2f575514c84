#pragma once

#include <QString>

// The desktop shell: open an address or a document with its default handler,
// and start a program without waiting for it.
class Shell
{
public:
    virtual ~Shell() = default;

    // Opens a web address, a "mailto:" address or a local document with the
    // user's default handler. Returns false when nothing could take it.
    virtual bool OpenUrl(const QString &address) = 0;
    // Starts the program named by the first word of the command line with the
    // remaining words as its arguments (quotes group words). No shell is
    // involved. Returns false when the line is empty or the program did not
    // start.
    virtual bool RunCommandLine(const QString &commandLine) = 0;
};
