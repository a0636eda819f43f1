#pragma once

#include "page/base_widget.h"

#include <QString>

/// The topic picker of the post composer. Shows the empty page until the screen is built.
class CommunityClassSelectPage : public BaseWidget {
    Q_OBJECT
public:
    explicit CommunityClassSelectPage(const QString& topicId, QWidget* parent = nullptr);

    QString topicId() const { return m_topicId; }

protected:
    BaseWidgetState* cState() override;

private:
    QString m_topicId;
};
