#include "BrowserControl.h"

BrowserControl::BrowserControl(QObject *parent)
    : QObject(parent)
{ }
