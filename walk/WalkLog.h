#pragma once

#include <QLoggingCategory>

// The walk's decisions: each step (debug), a step that could not read the page's links.
Q_DECLARE_LOGGING_CATEGORY(lcWalk)
