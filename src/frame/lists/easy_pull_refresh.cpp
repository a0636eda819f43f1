/*
 * Builds one of two pull-to-refresh containers and hands the list and both actions to it. From
 * then on `m_container` does the work: `content` and `callRefresh` only forward to it, and it
 * fills this widget through a layout without margins or spacing.
 */
#include "lists/easy_pull_refresh.h"

#include "lists/macos_pull_refresh.h"
#include "lists/windows_pull_refresh.h"

#include <QVBoxLayout>

EasyPullRefresh::EasyPullRefresh(QAbstractScrollArea* content, Options options, QWidget* parent)
    : QWidget(parent) {
    // A platform named in the options wins over the one compiled for, so either container can be
    // built on any system.
    const Platform platform = options.platform.value_or(currentPlatform());
    if (platform == Platform::Desktop)
        m_container = new WindowsPullRefresh(content, std::move(options.onRefresh),
                                             std::move(options.onLoad), this);
    else
        m_container = new MacosPullRefresh(content, std::move(options.onRefresh),
                                           std::move(options.onLoad), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_container);
}

QAbstractScrollArea* EasyPullRefresh::content() const {
    return m_container->content();
}

EasyPullRefresh::Platform EasyPullRefresh::currentPlatform() {
    // Linux, where the program is developed, behaves like Windows, where it ships.
#if defined(Q_OS_WIN) || (defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID))
    return Platform::Desktop;
#else
    return Platform::Other;
#endif
}

void EasyPullRefresh::callRefresh() {
    m_container->callRefresh();
}
