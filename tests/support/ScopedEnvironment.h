/*
 * The constructor reads each variable's state before it sets the new value, and the destructor
 * puts that state back.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <initializer_list>
#include <utility>

// Sets environment variables for its lifetime; a null value unsets the variable.
class ScopedEnvironment
{
public:
    explicit ScopedEnvironment(std::initializer_list<std::pair<const char *, const char *>> values)
    {
        for (const auto &[name, value] : values) {
            m_saved.append({ name, qEnvironmentVariableIsSet(name), qgetenv(name) });
            set(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        for (const Saved &saved : m_saved) {
            set(saved.name, saved.wasSet ? saved.value.constData() : nullptr);
        }
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    struct Saved
    {
        // Only the pointer is kept, so the name must outlive this object; string literals do.
        const char *name;
        // Tells an unset variable from an empty one, as qgetenv gives an empty array for both.
        bool wasSet;
        QByteArray value;
    };

    static void set(const char *name, const char *value)
    {
        if (value) {
            qputenv(name, value);
        } else {
            qunsetenv(name);
        }
    }

    QList<Saved> m_saved;
};
