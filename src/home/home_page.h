#pragma once

#include <QWidget>

/// The home tab page. Names its tab until the screen is built.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget* parent = nullptr);
};
