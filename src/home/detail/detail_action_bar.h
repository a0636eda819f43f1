#pragma once

#include <QWidget>

#include <functional>

class QLabel;

/// The closed form of a detail page's comment bar: the pill that opens the input, then the
/// comment count, the like and favourite toggles and the share icon, the counts as badges at the
/// icons' top right.
class DetailActionBar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> openInput;
        std::function<void()> like;
        std::function<void()> favorite;
        std::function<void()> share;
    };

    explicit DetailActionBar(Actions actions, QWidget* parent = nullptr);

    /// Shows the detail's counts and its like and favourite flags.
    void showCounts(qint64 comments, qint64 likes, bool liked, bool kept);

    QLabel* commentBadge() const { return m_commentBadge; }
    QLabel* likeBadge() const { return m_likeBadge; }

private:
    QLabel* m_commentBadge = nullptr;
    QLabel* m_likeBadge = nullptr;
    QWidget* m_likeIcon = nullptr;
    QWidget* m_favoriteIcon = nullptr;
};
