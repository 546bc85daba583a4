#pragma once

#include <QMetaType>
#include <QString>

// Where the walk stands between two events. The walk timer runs in the states below Loading and
// is off in Stopped, Loading and Closed. "Counting" stands for Counting or Held: Held when a
// visitor has used the screen since the last step (the countdown then started again from the last
// input).
//
//   state          event                                  next           timer
//   Stopped        completion (not the welcome page's)    Counting       on: a full delay
//   Stopped        a command switches the walk on         Counting       on
//   any but        navigation asked for, or a page-made   Loading        off
//   Stopped        one that forwards at once
//   Loading        completion                             Counting       on: a full delay
//   Counting       page-made navigation                   PageLoading    runs on
//   Counting       the countdown ends                     Reading        runs on
//   Counting       the countdown ends, base URL due       Loading        off (its navigation)
//   Counting       visitor's input                        Held           starts again
//   PageLoading    completion                             Counting       runs on
//   PageLoading    the countdown ends                     StepDue        runs on
//   PageLoading    visitor's input                        PageLoading    starts again
//   StepDue        completion                             Reading        runs on
//   StepDue        visitor's input                        PageLoading    starts again
//   Reading        page-made navigation                   StepDue        runs on
//   Reading        links read: the step's navigation      Loading        off
//   Reading        visitor's input                        Held           starts again
//   any            stop, pause, closing window            Stopped        off
//   any            closing time                           Closed         off
//   Closed         completion, tick, visitor's input      Closed         off
//   Closed         opening time, a command switches on    Counting       on
//
// The welcome page's first completion after it was asked for is swallowed: it leaves the state
// as it is (a walk that starts by itself moves to Counting there instead, its first step due to
// the base URL).
enum class WalkState {
    // The walk waits for a command or for a page opened by hand.
    Stopped,
    // A page that was asked for (by a step, a command or a person) is on its way.
    Loading,
    // A page is on screen and the delay counts down.
    Counting,
    // As Counting, after a visitor's input: the walk takes the screen back one delay after the
    // last input, with a new session.
    Held,
    // The page navigates by itself (a reload, a script) while the delay counts down.
    PageLoading,
    // The delay ended during such a load: the step is taken once it completes.
    StepDue,
    // A step reads the page's links.
    Reading,
    // The shop is closed: no page is shown and nothing starts the walk but the opening or a
    // person's command.
    Closed,
};

// "stopped", "loading", "counting", "held", "page_loading", "step_due", "reading", "closed": the
// stable names that the journal, reports and figures use.
QString walkStateName(WalkState state);

Q_DECLARE_METATYPE(WalkState)
