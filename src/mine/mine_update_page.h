#pragma once

#include "page/base_widget.h"

#include <QString>

/// The editor of one profile field. Shows the empty page until the screen is built.
class MineUpdatePage : public BaseWidget {
    Q_OBJECT
public:
    MineUpdatePage(const QString& type, const QString& title, QWidget* parent = nullptr);

    QString type() const { return m_type; }
    QString title() const { return m_title; }

protected:
    BaseWidgetState* cState() override;

private:
    QString m_type;
    QString m_title;
};
