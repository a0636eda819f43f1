#pragma once

#include <QWidget>

/// The welfare tab page. Shows the empty page until the screen is built.
class WelfarePage : public QWidget {
    Q_OBJECT
public:
    explicit WelfarePage(bool isCurrent, QWidget* parent = nullptr);

    bool isCurrent() const { return m_isCurrent; }

private:
    bool m_isCurrent = false;
};
