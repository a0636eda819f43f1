#pragma once

#include <QWidget>

/// The mine tab page. Shows the empty page until the screen is built.
class MinePage : public QWidget {
    Q_OBJECT
public:
    explicit MinePage(bool isCurrent, QWidget* parent = nullptr);

    bool isCurrent() const { return m_isCurrent; }

private:
    bool m_isCurrent = false;
};
