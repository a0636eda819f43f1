#pragma once

#include "lists/pull_indicator.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QVariantAnimation>

/// The classic strip of the desktop lists: an icon in a box 24 wide and, 5 to its right, the
/// text of the state, centred in a strip as high as the trigger offset.
class ExtClassicIndicator : public PullIndicator {
    Q_OBJECT
public:
    ExtClassicIndicator(Role role, int extent, QWidget* parent = nullptr);

    QString text() const override;
    /// The texts of a header or footer in each state.
    static QString textFor(Role role, PullState state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void stateChanged(PullState old) override;

private:
    enum class Icon { None, Arrow, Spinner, Check, Error, Inbox };
    static Icon iconFor(Role role, PullState state);
    void drawIcon(QPainter& p, Icon icon, const QPointF& centre, double opacity, double scale);

    Icon m_icon = Icon::Arrow;
    Icon m_oldIcon = Icon::None;
    QVariantAnimation m_swap;
    QVariantAnimation m_turn;
    QTimer m_spin;
    QElapsedTimer m_clock;
};
