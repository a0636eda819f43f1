/*
 * Supplies the pieces of a detail page's comment list: the header column, the controller that
 * fetches pages and the widget that shows the rows. The paging rules come from config, and each
 * page request goes through cursorText to the call held by the kind. A failed reply is shown as a
 * toast and still handed on to the controller. The column given to makeList becomes the list's
 * header, so title, body and comments scroll as one.
 */
#include "home/detail/detail_comments.h"

#include "cards/card_fields.h"
#include "comments/comment_delegate.h"
#include "home/detail/detail_kind.h"
#include "home/detail/line_capped_label.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "overlays/toasts.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/divider_line.h"
#include "widgets/screen_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using DesktopExtension::w;
using DesktopExtension::wi;

DetailColumn::DetailColumn(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("detailHeader"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(wi(13), 0, wi(13), 0);
    col->setSpacing(0);
    col->addSpacing(wi(10));
    m_title = new LineCappedLabel(QString(), StyleTheme::font_black_31_20_semi.get(), 3);
    m_title->setObjectName(QStringLiteral("detailTitle"));
    col->addWidget(m_title);
    m_pageBox = new QWidget;
    col->addWidget(m_pageBox);
    col->addSpacing(wi(20));
    col->addWidget(new DividerLine(QColor::fromRgba(StyleTheme::gray235Color), w(0.5)));
    col->addSpacing(wi(15));
    auto* heading = new QHBoxLayout;
    heading->setSpacing(0);
    // The layout spacing is 0, so the space added to the heading text is what separates it from
    // the count.
    heading->addWidget(Utils::plainLabel(Utils::txt(QStringLiteral("plly")) + u' ',
                                         StyleTheme::font_black_31_15_bold.get()));
    m_commentCount = Utils::plainLabel(QString(), StyleTheme::font_gray_153_15.get());
    heading->addWidget(m_commentCount);
    heading->addStretch(1);
    col->addLayout(heading);
    col->addSpacing(wi(15));
}

namespace DetailComments {

ListConfig config(const DetailKind& kind) {
    ListConfig config;
    // The post's call sends its own "limit"; the content's sends none.
    config.limit = std::nullopt;
    if (kind.cursorPaging) {
        // makeController reads the cursor from the params under this same key, so the two must
        // change together.
        config.cursorKey = "last_ix";
        config.cursorStart = "0";
        config.restartCursor = true;
    } else {
        config.rowsKey.clear();
    }
    return config;
}

// A string goes out unchanged, even an empty one, and a number is turned into whole-number text,
// so 42 gives "42". Null, as for a missing cursor, and other types give "0", the same value config
// starts with.
QString cursorText(const Json& ix) {
    if (ix.is_string())
        return QString::fromStdString(ix.get<std::string>());
    if (ix.is_number())
        return QString::number(CardFields::integerOf(ix.get<double>()));
    return QStringLiteral("0");
}

ListController* makeController(const DetailKind& kind, const QString& id, QObject* parent) {
    // The call and the id are copied into the lambda, so later requests don't depend on the
    // caller's references.
    return new ListController(
        config(kind),
        [call = kind.comments, id](const Json& params, QObject* context, RawDone done) {
            call(id, params.value("page", qint64(1)), cursorText(params.value("last_ix", Json())),
                 context, [done = std::move(done)](std::optional<RawResponseModel> reply) {
                     // Failure is either no reply, which has no message to show, or a reply with
                     // null data, which brings the server's message. An empty array is not null
                     // and counts as a loaded page.
                     if (!reply || reply->data.is_null())
                         Utils::showText(reply ? reply->msg : QString());
                     // Runs on success and failure alike, so the controller always gets an answer,
                     // and last, because the move gives up the reply whose message was read above.
                     done(std::move(reply));
                 });
        },
        parent);
}

PagedListWidget* makeList(PagedList* list, const CommentItemOptions& rows, QWidget* column,
                          std::function<void(std::function<void(bool ok)> done)> onRefresh) {
    PagedListWidget::Options options;
    options.onRefresh = std::move(onRefresh);
    // The page's header stays in view over an empty or failed comments list.
    options.emptyRefreshable = true;
    options.errorInList = true;
    // The factory holds its own copy of the row options, as it may be called after this function
    // has returned.
    auto* widget = new PagedListWidget(
        list, [rows](RefreshListView* view) { return new CommentDelegate(view, rows, wi(13)); },
        options);
    widget->setObjectName(QStringLiteral("comments"));
    widget->setHeader(column);
    return widget;
}

} // namespace DetailComments
