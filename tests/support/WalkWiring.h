#pragma once

#include "browser/BrowserControl.h"
#include "walk/WalkController.h"

// Hands the browser's events to the walk as the main window does, for tests without a window.
inline void forwardBrowserEvents(BrowserControl &browser, WalkController &walk)
{
    QObject::connect(&browser, &BrowserControl::navigationStarted, &walk,
                     &WalkController::handleNavigationStarted);
    QObject::connect(&browser, &BrowserControl::documentComplete, &walk,
                     &WalkController::handleDocumentComplete);
    QObject::connect(&browser, &BrowserControl::requestRefused, &walk,
                     &WalkController::handleRequestRefused);
}
