#pragma once

#include "model/json.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

/// The right-hand column of a detail page, 320 units wide: the banner carousel, the "next"
/// recommendation and the advert row, with the floating share and go-to-top buttons at its
/// bottom right. The detail pages stand beside this column instead of the shared one.
class DetailRightColumn : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> share;
        std::function<void()> toTop;
        /// A tap on the "qun_ad" advert, or on the "redbag_ad" one, with its map.
        std::function<void(const Json& ad)> groupAdvert;
        std::function<void(const Json& ad)> mailAdvert;
    };

    explicit DetailRightColumn(Actions actions, QWidget* parent = nullptr);

    /// Builds the column from the detail: the banner, and with `extras` the "next" card and the
    /// advert row.
    void showDetail(const Json& data, const Json& banner, bool extras);

private:
    void addAdverts(QVBoxLayout* into, const Json& group, const Json& mail);

    Actions m_actions;
    QWidget* m_content;
};
