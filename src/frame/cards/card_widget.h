#pragma once

#include "cards/news_card.h"
#include "cards/post_card.h"

#include <QWidget>

#include <memory>

/// One article or post card as a widget, for screens that show a single card among other views.
/// It draws exactly what the list delegate draws and shares the item with whoever passed it.
class CardWidget : public QWidget {
    Q_OBJECT
public:
    CardWidget(std::shared_ptr<Json> item, const NewsCardOptions& options,
               QWidget* parent = nullptr);
    CardWidget(std::shared_ptr<Json> item, const PostCardOptions& options,
               QWidget* parent = nullptr);

    const std::shared_ptr<Json>& item() const { return m_item; }
    bool isPost() const { return m_post; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    /// The card changed its item (a club join).
    void itemChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<Json> m_item;
    bool m_post;
    NewsCardOptions m_newsOptions;
    PostCardOptions m_postOptions;
};
