#pragma once

#include <QWidget>

/// The state of a pull-to-refresh header or a load-more footer.
enum class PullState {
    Idle,      ///< at rest, or pulled short of the trigger
    Pulling,   ///< pulled, short of the trigger
    Armed,     ///< pulled past the trigger: letting go runs the action
    Running,   ///< the action runs
    Succeeded, ///< the action ended
    Failed,    ///< the action failed
    NoMore,    ///< the list has reached its end (footer only)
};

/// The strip that shows a header's or footer's state.
class PullIndicator : public QWidget {
    Q_OBJECT
public:
    /// Which end of the list the strip stands at.
    enum class Role { Header, Footer };

    PullIndicator(Role role, QWidget* parent) : QWidget(parent), m_role(role) {}

    Role role() const { return m_role; }
    PullState state() const { return m_state; }
    /// Shows `state`; the same state again changes nothing.
    void setState(PullState state) {
        if (state == m_state)
            return;
        const PullState old = m_state;
        m_state = state;
        stateChanged(old);
        update();
    }
    /// The text the strip shows now.
    virtual QString text() const = 0;

protected:
    virtual void stateChanged(PullState old) { Q_UNUSED(old) }

private:
    Role m_role;
    PullState m_state = PullState::Idle;
};
