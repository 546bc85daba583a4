#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <ostream>

// Stands in for the desktop's screen-saver service on a private bus. It records every Inhibit and
// UnInhibit call with the object path it came to, hands out cookies counting up from 1, and, when
// asked, keeps its Inhibit answers until released or refuses every Inhibit.
class FakeScreenSaver : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    enum class Answer { AtOnce, Late, Refusal };

    struct InhibitCall
    {
        QString path;
        QString application;
        QString reason;
        uint cookie = 0;
    };
    struct UnInhibitCall
    {
        QString path;
        uint cookie = 0;
        bool operator==(const UnInhibitCall &) const = default;
        friend void PrintTo(const UnInhibitCall &call, std::ostream *out)
        {
            *out << "UnInhibit(" << call.cookie << ") at " << call.path.toStdString();
        }
    };

    // Takes the service name on bus and exports itself at each of paths.
    FakeScreenSaver(const QDBusConnection &bus, const QStringList &paths);
    ~FakeScreenSaver() override;

    bool isRegistered() const { return m_registered; }
    void setAnswer(Answer answer) { m_answer = answer; }
    // Sends the answers kept back while answering late.
    void answerLateCalls();

    const QList<InhibitCall> &inhibitCalls() const { return m_inhibitCalls; }
    const QList<UnInhibitCall> &unInhibitCalls() const { return m_unInhibitCalls; }

public slots:
    Q_SCRIPTABLE uint Inhibit(const QString &application, const QString &reason);
    Q_SCRIPTABLE void UnInhibit(uint cookie);

private:
    QDBusConnection m_bus;
    QStringList m_paths;
    bool m_registered = false;
    Answer m_answer = Answer::AtOnce;
    uint m_lastCookie = 0;
    QList<QDBusMessage> m_lateAnswers;
    QList<InhibitCall> m_inhibitCalls;
    QList<UnInhibitCall> m_unInhibitCalls;
};
