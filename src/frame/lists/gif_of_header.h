#pragma once

#include "lists/pull_indicator.h"

#include <QElapsedTimer>
#include <QTimer>

/// The pull-down header of the lists outside the desktop layout: a red spinner in every state.
class GifOfHeader : public PullIndicator {
    Q_OBJECT
public:
    explicit GifOfHeader(int extent, QWidget* parent = nullptr);
    QString text() const override { return {}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_spin;
    QElapsedTimer m_clock;
};
