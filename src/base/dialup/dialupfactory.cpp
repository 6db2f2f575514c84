/*
 * Builds the dial-up backend named by a user's choice string. IsDialUpChoice and MakeDialUpService
 * accept the same forms, compared case-insensitively after trimming. A choice the first rejects
 * still gets a NetworkManager service from the second, with UnknownDialUpChoiceText as its error.
 */
#include "base/dialup/dialupfactory.h"

#include "base/dialup/networkmanagerdialup.h"
#include "base/dialup/simulateddialup.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace {
const QString Simulated = QStringLiteral("simulated");
const QString NetworkManager = QStringLiteral("networkmanager");
} // namespace

bool IsDialUpChoice(const QString &choice)
{
    const QString trimmed = choice.trimmed();
    // An empty choice counts as valid. So does "simulated:" with nothing after it; what an empty
    // FILE then gives is up to LoadSimulatedPhoneBook.
    return trimmed.isEmpty() || trimmed.compare(NetworkManager, Qt::CaseInsensitive) == 0 ||
           trimmed.compare(Simulated, Qt::CaseInsensitive) == 0 ||
           trimmed.startsWith(Simulated + QLatin1Char(':'), Qt::CaseInsensitive);
}

QString UnknownDialUpChoiceText(const QString &choice)
{
    return QCoreApplication::translate("DialUpFactory",
                                       "Unknown dial-up backend \"%1\": use networkmanager, "
                                       "simulated or simulated:FILE.")
        .arg(choice.trimmed());
}

std::unique_ptr<DialUpService> MakeDialUpService(const QString &choice, QObject *parent,
                                                 QString *error,
                                                 const QStringList &extraProfileTypes)
{
    if (error != nullptr)
        error->clear();
    const QString trimmed = choice.trimmed();
    const QString &simulated = Simulated;
    if (trimmed.compare(simulated, Qt::CaseInsensitive) == 0)
        return std::make_unique<SimulatedDialUp>(DemoPhoneBook(), parent);
    if (trimmed.startsWith(simulated + QLatin1Char(':'), Qt::CaseInsensitive)) {
        // Everything after the colon is the path, with its case kept: "Simulated:/tmp/Book.ini"
        // gives "/tmp/Book.ini".
        const QString path = trimmed.mid(simulated.size() + 1);
        SimulatedPhoneBook book;
        QString fault;
        if (LoadSimulatedPhoneBook(path, book, fault))
            return std::make_unique<SimulatedDialUp>(std::move(book), parent);
        // A file that cannot be loaded still yields a working simulated service with an empty
        // phone book, so the program runs and can show the fault through LoadError.
        auto service = std::make_unique<SimulatedDialUp>(SimulatedPhoneBook{}, parent);
        service->SetLoadError(fault);
        if (error != nullptr)
            *error = fault;
        return service;
    }
    // Any other choice falls through to NetworkManager: only the error text is set, and the
    // service is still built and returned.
    if (!IsDialUpChoice(trimmed) && error != nullptr)
        *error = UnknownDialUpChoiceText(trimmed);
    NetworkManagerDialUpOptions options;
    options.ExtraProfileTypes = extraProfileTypes;
    return std::make_unique<NetworkManagerDialUp>(QDBusConnection::systemBus(), options, parent);
}
