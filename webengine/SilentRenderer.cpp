#include "SilentRenderer.h"

#include "LinkReader.h"
#include "RendererProcess.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWebEnginePage>

SilentRenderer::SilentRenderer(const LinkReader &links, QObject *parent)
    : QObject(parent)
    , m_links(links)
{ }

bool SilentRenderer::endIfSilent(const QWebEnginePage &page)
{
    const qint64 pid = m_links.silentRendererPid();
    // In single-process mode the page's renderer is the program itself.
    return pid != 0 && pid == page.renderProcessPid() && pid != QCoreApplication::applicationPid()
        && RendererProcess::end(pid);
}

void SilentRenderer::hold(std::function<void()> navigation)
{
    m_held = std::move(navigation);
}

void SilentRenderer::runHeld()
{
    if (!m_held) {
        return;
    }
    QTimer::singleShot(0, this, [this] {
        if (m_held) {
            std::exchange(m_held, {})();
        }
    });
}

#include "moc_SilentRenderer.cpp"
