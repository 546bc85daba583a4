/*
 * Keeps the latest picture and hands it out as PNG to other threads. An asker that finds it stale
 * queues grabNow() on this object's thread and sleeps on the condition variable until the grab
 * time changes or the wait runs out. One mutex guards the picture, its time, the asked flag and
 * the cached PNG; it is not held while grabbing or encoding, which are the slow parts.
 */
#include "ScreenPicture.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImageWriter>

namespace {

qint64 steadyMs()
{
    return QDeadlineTimer::current().deadline();
}

QByteArray encodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Pages are mostly flat colours and text: zlib's fastest level already makes a screen of
    // 3 MB some 40 KB, in about the time the lightest takes (Qt's scale is 0 to 100, of which
    // 1 to 11 is zlib's level 1).
    writer.setCompression(11);
    return writer.write(image) ? bytes : QByteArray();
}

} // namespace

ScreenPicture::ScreenPicture(Grab grab, QObject *parent)
    : QObject(parent)
    , m_grab(std::move(grab))
{ }

void ScreenPicture::grabNow()
{
    QElapsedTimer timer;
    timer.start();
    const QImage image = m_grab();
    const double elapsedMs = double(timer.nsecsElapsed()) / 1e6;
    {
        const std::lock_guard lock(m_mutex);
        m_image = image;
        m_grabbedAtMs = steadyMs();
        m_grabAsked = false;
        m_lastGrabMs = elapsedMs;
        // The cached PNG shows the previous picture, so it goes under the same lock that brings in
        // the new one.
        m_fullPng.clear();
    }
    m_grabbed.notify_all();
}

QImage ScreenPicture::latest()
{
    std::unique_lock lock(m_mutex);
    if (m_grabbedAtMs >= 0 && steadyMs() - m_grabbedAtMs < freshForMs) {
        return m_image;
    }
    const qint64 before = m_grabbedAtMs;
    // Askers that arrive while a grab is pending share it. The flag stays set after a timeout, so
    // a busy window thread does not collect a queue of grabs.
    if (!m_grabAsked) {
        m_grabAsked = true;
        QMetaObject::invokeMethod(this, &ScreenPicture::grabNow, Qt::QueuedConnection);
    }
    m_grabbed.wait_for(lock, std::chrono::milliseconds(waitMs),
                       [this, before] { return m_grabbedAtMs != before; });
    return m_image;
}

QByteArray ScreenPicture::png(int maxWidth)
{
    const QImage image = latest();
    if (image.isNull()) {
        return {};
    }
    if (maxWidth > 0 && maxWidth < image.width()) {
        return encodePng(image.scaledToWidth(maxWidth, Qt::SmoothTransformation));
    }
    {
        const std::lock_guard lock(m_mutex);
        if (!m_fullPng.isEmpty() && m_image.cacheKey() == image.cacheKey()) {
            return m_fullPng;
        }
    }
    const QByteArray bytes = encodePng(image);
    const std::lock_guard lock(m_mutex);
    // Another grab may have replaced m_image during encoding. Without comparing the keys, an older
    // picture's PNG would be stored as the new one's.
    if (m_image.cacheKey() == image.cacheKey()) {
        m_fullPng = bytes;
    }
    return bytes;
}

double ScreenPicture::lastGrabMs() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastGrabMs;
}

#include "moc_ScreenPicture.cpp"
