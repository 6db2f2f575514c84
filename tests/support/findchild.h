#pragma once

#include <QObject>
#include <QString>

// The child of `parent` of type T with this object name, searched at every
// depth. GUI tests find widgets by object name; a name that is missing (or a
// widget of another type) ends the test program naming both, rather than
// with a null pointer somewhere later.
template <typename T> T *Child(const QObject *parent, const QString &name)
{
    T *child = parent->findChild<T *>(name);
    if (!child)
        qFatal("%s has no %s named \"%s\"", qPrintable(parent->objectName()),
               T::staticMetaObject.className(), qPrintable(name));
    return child;
}
