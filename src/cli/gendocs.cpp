// Writes tollbeam-cli's bash completion or manual page, made from its command
// declarations, at build time:
//
//   tollbeam-cli-gendocs completion OUT
//   tollbeam-cli-gendocs man TEMPLATE OUT

#include "cli/clidocs.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The program name is dropped. The output path is always the last argument, so both forms
    // share the write below.
    const QStringList args = QCoreApplication::arguments().mid(1);
    QString text;
    // The argument counts must match exactly; any other line, including one with an extra
    // argument, prints the usage and returns 2.
    if (args.size() == 2 && args[0] == u"completion") {
        text = BashCompletionScript();
    } else if (args.size() == 3 && args[0] == u"man") {
        QFile in(args[1]);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "tollbeam-cli-gendocs: cannot read %s\n", qPrintable(args[1]));
            return 1;
        }
        // The template is read as UTF-8 and turned into the finished page by ManualPage.
        text = ManualPage(QString::fromUtf8(in.readAll()));
    } else {
        std::fprintf(stderr, "usage: tollbeam-cli-gendocs completion OUT | man TEMPLATE OUT\n");
        return 2;
    }
    QFile out(args.constLast());
    // The open, the write and the flush are all checked, so a full disk gives status 1 instead of
    // a silently truncated file.
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.flush()) {
        std::fprintf(stderr, "tollbeam-cli-gendocs: cannot write %s\n",
                     qPrintable(args.constLast()));
        return 1;
    }
    return 0;
}
