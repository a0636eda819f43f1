#pragma once

#include <QWidget>

/// The community tab page. Shows the empty page until the screen is built.
class CommunityPage : public QWidget {
    Q_OBJECT
public:
    explicit CommunityPage(QWidget* parent = nullptr);
};
