#pragma once

#include <QObject>

class WalkEvents;

// The journal's lines about the walk, written from its events: each step (debug), a step that
// could not read the page's links, a new session for the next visitor, and what the browser
// refused, gave up or lost, with the address. Routine goes at debug level; the lines keep the
// categories under which operators already filter them (flanoir.walk, flanoir.webengine).
class WalkJournal : public QObject
{
    Q_OBJECT

public:
    explicit WalkJournal(WalkEvents *events);
};
