#pragma once

#include <functional>
#include <memory>

/// One busy overlay, held by whoever waits: `close` closes this overlay only, and so does the
/// last copy of the handle as it goes (its request dropped, its page closed). Other busy
/// overlays, dialogs and toasts stay. Copies share the one overlay, so a handle can travel in a
/// reply's callback; an empty handle (made by default) closes nothing.
class BusyView {
public:
    BusyView() = default;
    explicit BusyView(std::function<void()> close);

    /// Closes the overlay, once, for every copy.
    void close() const;
    bool isOpen() const;

private:
    struct Open;
    std::shared_ptr<Open> m_open;
};
