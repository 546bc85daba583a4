#pragma once

#include "PageRecord.h"

#include <QHash>
#include <QStringList>

// What makes a page broken for the verdict of a run.
struct FailOn
{
    // An HTTP error status.
    bool http = true;
    // A load that failed or was given up.
    bool load = true;
    // A renderer lost on the page.
    bool renderer = true;
    // An error of the page's scripts.
    bool js = false;

    // "http,load,renderer,js" in any order and number; nothing when a word is unknown.
    static std::optional<FailOn> parse(const QString &text);
    bool breaks(const PageRecord &record) const;
};

// The run so far, address by address: what the verdict, the summary and the JUnit file need.
// It keeps one entry per distinct address shown, nothing per page.
class RunTally : public QObject
{
    Q_OBJECT

public:
    struct Address
    {
        QString url;
        // scheme://host[:port], the JUnit suite.
        QString site;
        qint64 loadMs = 0;
        // The first time the page broke, or its last outcome when it never did.
        PageOutcome outcome = PageOutcome::Loaded;
        int httpStatus = 0;
        QString errorText;
        bool broken = false;
        // The first pages that linked to it.
        QStringList referrers;
    };

    static constexpr int maxReferrers = 5;

    RunTally(PageRecorder *recorder, FailOn failOn);

    // The pages a run counts: every page shown but the welcome page and a navigation that a
    // newer one replaced, which showed nothing worth a verdict of its own.
    static bool counts(const PageShown &page);

    // Pages shown by the walk: every page but the welcome page.
    int pagesShown() const { return m_pagesShown; }
    int brokenPages() const { return m_brokenPages; }
    int scriptErrors() const { return m_scriptErrors; }
    // In the order they were first shown.
    QList<Address> addresses() const;
    int distinctAddresses() const { return int(m_addresses.size()); }
    // The site answered at least once: a page loaded, or came with an HTTP error status.
    bool siteAnswered() const { return m_siteAnswered; }

private:
    void count(const PageRecord &record);

    FailOn m_failOn;
    int m_pagesShown = 0;
    int m_brokenPages = 0;
    int m_scriptErrors = 0;
    bool m_siteAnswered = false;
    QHash<QString, Address> m_addresses;
    QStringList m_order;
};
