#pragma once

#include "page/base_widget.h"

#include <QString>

/// Another user's centre. Shows the empty page until the screen is built.
class MineOtherUserCenter : public BaseWidget {
    Q_OBJECT
public:
    explicit MineOtherUserCenter(const QString& aff, QWidget* parent = nullptr);

    QString aff() const { return m_aff; }

protected:
    BaseWidgetState* cState() override;

private:
    QString m_aff;
};
