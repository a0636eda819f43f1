/*
 * Shares one close function between handle copies and empties it before the call, so it runs once
 * even if the call re-enters.
 */
#include "overlays/busy_view.h"

#include <utility>

struct BusyView::Open {
    std::function<void()> close;

    ~Open() {
        if (close)
            std::exchange(close, {})();
    }
};

BusyView::BusyView(std::function<void()> close) : m_open(std::make_shared<Open>()) {
    m_open->close = std::move(close);
}

void BusyView::close() const {
    if (m_open && m_open->close)
        std::exchange(m_open->close, {})();
}

bool BusyView::isOpen() const {
    return m_open && m_open->close;
}
