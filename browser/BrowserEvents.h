#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// What the browser tells of a page beyond its start and completion, as plain values: the walk
// passes them on to its observers (the journal, a report, the figures) without any engine type.

// How a main-frame load ended. One list for every observer.
enum class PageOutcome {
    // The document was shown.
    Loaded,
    // The site answered with an HTTP error status (4xx, 5xx); its answer is shown.
    HttpError,
    // No document came: unknown host, refused connection, a scheme the engine cannot show, a
    // download, an empty answer. The engine's error page, or the old page, is shown.
    Failed,
    // Not complete within the load time limit: taken as it stands.
    GivenUp,
    // The page's renderer crashed, was killed or was ended for not answering.
    RendererLost,
    // Replaced by another navigation, or by a new session, before it ended.
    Interrupted,
};

// The stable English name of an outcome ("loaded", "http_error", "failed", "given_up",
// "renderer_lost", "interrupted"), as reports and figures write it.
QString outcomeName(PageOutcome outcome);

// An uncaught exception or an error that a page's script wrote to its console.
struct ScriptError
{
    QString message;
    // The script's address, without its user-info.
    QString source;
    int line = 0;
};

// The end of one main-frame load, reported with its completion.
struct PageLoad
{
    // What the load was asked for, and where it ended after redirects; both fully encoded.
    QString requestedUrl;
    QString reachedUrl;
    QString title;
    PageOutcome outcome = PageOutcome::Loaded;
    // The HTTP status where the engine gives one (4xx and 5xx answers); 0 otherwise.
    int httpStatus = 0;
    // The engine's error text; empty for a page that loaded.
    QString errorText;
    // From the reported start to the completion.
    qint64 loadMs = 0;
};

// What a page asked for and the browser refused.
enum class RefusalKind {
    Download,
    // A window that a person's tap asked for: a web page in it opens in place instead.
    Window,
    Dialog,
    Login,
    Permission,
};

// "download", "window", "dialog", "login", "permission".
QString refusalKindName(RefusalKind kind);

struct Refusal
{
    RefusalKind kind = RefusalKind::Download;
    // The address concerned (the file, the window's page, the site that asked), without its
    // user-info.
    QString address;
    // What was asked, in the journal's words: the permission's name, a proxy's host, a dialog's
    // kind; may be empty.
    QString detail;
};

// A renderer that went away, or was ended by the browser because it stopped answering.
struct RendererTermination
{
    // "crashed", "killed", "abnormal", "normal" as the engine tells its end; "unresponsive" when
    // the browser ended a renderer that no longer answered.
    QString reason;
    int exitCode = 0;
    // The page it showed, without its user-info.
    QString address;
    // The renderer's process, when the browser ended it.
    qint64 processId = 0;
};

Q_DECLARE_METATYPE(PageLoad)
Q_DECLARE_METATYPE(ScriptError)
Q_DECLARE_METATYPE(Refusal)
Q_DECLARE_METATYPE(RendererTermination)
