#pragma once

#include "lists/pull_indicator.h"

#include <QElapsedTimer>
#include <QTimer>

/// The load-more footer of the lists outside the desktop layout: a text of the interface table
/// for each state, or an activity indicator while loading.
class MacosFooterIndicator : public PullIndicator {
    Q_OBJECT
public:
    explicit MacosFooterIndicator(int extent, QWidget* parent = nullptr);
    QString text() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void stateChanged(PullState old) override;

private:
    QTimer m_spin;
    QElapsedTimer m_clock;
};
