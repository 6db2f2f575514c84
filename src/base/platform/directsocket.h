#pragma once

#include <QAbstractSocket>
#include <QNetworkProxy>

// The network tools talk to their server directly: without this, Qt asks the
// system's proxy configuration (libproxy, on a thread of its own) for every
// socket it connects or binds.
inline void UseNoProxy(QAbstractSocket &socket)
{
    socket.setProxy(QNetworkProxy::NoProxy);
}
