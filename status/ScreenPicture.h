#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <condition_variable>
#include <functional>
#include <mutex>

// The window as it is on screen, for the status server's threads. The picture is taken on the
// window's thread (the only one that may touch a widget), at most once a second and only while
// somebody asks; it is encoded as PNG on the asking thread.
class ScreenPicture : public QObject
{
    Q_OBJECT

public:
    // Called on the window's thread.
    using Grab = std::function<QImage()>;

    static constexpr int freshForMs = 1000;
    // How long an asking thread waits for the window's thread.
    static constexpr int waitMs = 3000;

    // Lives on the thread it is made on, which must be the window's.
    explicit ScreenPicture(Grab grab, QObject *parent = nullptr);

    // From any thread but the window's: a PNG of a picture at most a second old (or the newest
    // one, when the window's thread did not answer in time), scaled down to maxWidth when it is
    // wider (0: as it is). Empty when no picture could be had.
    QByteArray png(int maxWidth);
    // Milliseconds the last grab took on the window's thread.
    double lastGrabMs() const;

private:
    void grabNow();
    // The latest picture, taken again first when it is no longer fresh.
    QImage latest();

    Grab m_grab;
    mutable std::mutex m_mutex;
    std::condition_variable m_grabbed;
    QImage m_image;
    qint64 m_grabbedAtMs = -1;
    bool m_grabAsked = false;
    double m_lastGrabMs = 0;
    // The PNG of m_image at its own size, made once for however many ask.
    QByteArray m_fullPng;
};
