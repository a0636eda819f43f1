#pragma once

#include "page/base_widget.h"

#include <QString>

/// The withdrawal page. Shows the empty page until the screen is built.
class MineAgenToCashPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineAgenToCashPage(const QString& mode, QWidget* parent = nullptr);

    QString mode() const { return m_mode; }

protected:
    BaseWidgetState* cState() override;

private:
    QString m_mode;
};
