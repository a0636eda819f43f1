#pragma once

#include "page/base_widget.h"

#include <QString>

/// The order records of one kind. Shows the empty page until the screen is built.
class MineVrecordPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineVrecordPage(const QString& type, QWidget* parent = nullptr);

    QString type() const { return m_type; }

protected:
    BaseWidgetState* cState() override;

private:
    QString m_type;
};
