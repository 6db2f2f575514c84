#pragma once

#include "base/dialup/dialupservice.h"

#include <QString>
#include <QStringList>

#include <memory>

// Builds the dial-up service a choice names:
//   "networkmanager"  NetworkManager on the system bus
//   "simulated"       the built-in demo phone book
//   "simulated:FILE"  a simulated phone book read from FILE (docs/dialup.md)
// An empty choice means "networkmanager"; anything else too, with `error`
// naming the accepted choices. When FILE cannot be used the result
// is a simulated service with an empty phone book and `error` (when given)
// says why; SimulatedDialUp::LoadError() holds the same text. `error` is
// cleared otherwise.
//
// `extraProfileTypes` are NetworkManager profile types that count as dial-up
// entries besides the modem-like ones.
//
// The caller owns the service. `parent` may be given when the pointer is
// released to it or dies before it (for example a member of the parent).
std::unique_ptr<DialUpService> MakeDialUpService(const QString &choice, QObject *parent,
                                                 QString *error = nullptr,
                                                 const QStringList &extraProfileTypes = {});

// True for the choices above (and an empty one).
bool IsDialUpChoice(const QString &choice);
// "Unknown dial-up backend ...", naming the accepted choices.
QString UnknownDialUpChoiceText(const QString &choice);
