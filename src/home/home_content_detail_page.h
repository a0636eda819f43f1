#pragma once

#include "home/detail/content_detail_state.h"
#include "page/base_widget.h"

#include <QString>

/// One article: title, author line, tags and categories, the HTML body, and its comments.
class HomeContentDetailPage : public BaseWidget {
    Q_OBJECT
public:
    /// `cid` is the content id; "0" when the route carries none.
    explicit HomeContentDetailPage(const QString& cid, QWidget* parent = nullptr);

    QString cid() const { return m_cid; }

protected:
    BaseWidgetState* cState() override;

private:
    QString m_cid;
};

/// The state of `HomeContentDetailPage`.
class HomeContentDetailState : public ContentDetailState {
    Q_OBJECT
public:
    explicit HomeContentDetailState(const QString& cid);

    /// The author line's date: "yyyy年MM月dd日" of a date-time text; "" when there is none.
    static QString dateText(const QString& created);

protected:
    void fillBody(QVBoxLayout* into) override;
    QString bodyHtml() const override;
    void detailLoaded() override;
};
