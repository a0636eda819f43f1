#pragma once

#include "page/base_widget.h"

#include <QString>

/// A topic and its posts. Shows the empty page until the screen is built.
class CommunityTopicDetailPage : public BaseWidget {
    Q_OBJECT
public:
    explicit CommunityTopicDetailPage(const QString& topicId, QWidget* parent = nullptr);

    QString topicId() const { return m_topicId; }

protected:
    BaseWidgetState* cState() override;

private:
    QString m_topicId;
};
