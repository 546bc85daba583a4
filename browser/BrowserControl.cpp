/*
 * Passes the parent to QObject; the browser operations are left to subclasses.
 */
#include "BrowserControl.h"

BrowserControl::BrowserControl(QObject *parent)
    : QObject(parent)
{ }

#include "moc_BrowserControl.cpp"
