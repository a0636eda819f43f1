#pragma once

#include <QWidget>

class BaseWidgetState;

/// A full page of the program. The page holds its arguments; its state, made by `cState` when the
/// page is first shown or pushed, draws it and runs its life.
class BaseWidget : public QWidget {
    Q_OBJECT
public:
    explicit BaseWidget(QWidget* parent = nullptr);
    ~BaseWidget() override;

    /// Creates the state and runs its first steps (create, route, first build); once.
    void mount();
    /// The page's state; null until the page is mounted.
    BaseWidgetState* state() const { return m_state; }

protected:
    /// Makes a new instance of the page's own state.
    virtual BaseWidgetState* cState() = 0;
    void showEvent(QShowEvent* event) override;

private:
    BaseWidgetState* m_state = nullptr;
    bool m_mounting = false;
};
