#pragma once

#include <QDialog>

#include <functional>

class DesktopHelpers;

// "About Tollbeam": the program's name and version, links to the maker's web
// site and support mail, and the help's welcome page behind the banner.
class TfAbout : public QDialog
{
    Q_OBJECT

public:
    TfAbout(DesktopHelpers &desktop, std::function<void(const QString &topic)> showHelp,
            QWidget *parent = nullptr);

private:
    DesktopHelpers &m_desktop;
    std::function<void(const QString &)> m_showHelp;
};
