#pragma once

#include "comments/comment_item.h"
#include "home/detail/detail_action_bar.h"
#include "home/detail/detail_kind.h"
#include "inputs/input_container.h"
#include "lists/list_controller.h"
#include "model/json.h"
#include "overlays/status_stack.h"
#include "page/base_widget_state.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class DetailColumn;
class DetailRightColumn;
class FocusNode;
class InputPhotoContainer;
class PagedList;
class PagedListWidget;
class QLabel;
class StatusStack;
class RefreshListView;
class QVBoxLayout;
class HtmlBodyView;

/// The state of a detail page: loads the detail and its comments, pages them, and draws the
/// middle part (the comments list, under a header of title, body and comment heading that
/// scrolls with them, inside the comment bar, whose closed form is the action bar) beside the
/// page's own right column. Pages fill their header and body.
class ContentDetailState : public BaseWidgetState {
    Q_OBJECT
public:
    ContentDetailState(const DetailKind& kind, QString id);
    ~ContentDetailState() override;

    const Json& data() const { return m_data; }
    /// The map holding the counts and flags.
    const Json& item() const;
    /// The comments, a page at a time.
    PagedList* comments() const;
    /// How the comments of `kind` page.
    static ListConfig commentsConfig(const DetailKind& kind);
    /// True until the detail and the first comments page have arrived (or the page failed).
    bool isLoading() const;
    bool isNetError() const { return m_isNetError; }
    bool commentsFailed() const;
    bool isNoMore() const;
    bool isReply() const { return m_isReply; }
    QString replyId() const { return m_replyId; }
    /// The cursor the next comments page is asked with.
    QString cursor() const;
    const Json& imgPreview() const { return m_imgPreview; }
    QString pageId() const { return m_id; }

    /// Loads the detail; with `isShow` it keeps the comments and only shows the new detail.
    void getData(bool isShow = false);
    /// The detail and the first comments page again; `done` gets whether both came.
    void refresh(std::function<void(bool ok)> done = {});
    void getImgStrList(const QString& html);
    void openGallery(const QString& src);
    void showActivety(const Json& notice);
    void inputTxt(const QString& coid, const QString& text);
    void send(const QString& text);
    void resetXcfocusNode();
    void onReply(const QString& hint, const QString& id);
    void postLike();
    void postCollect();
    void share();
    void scrollToTop();
    void openLabel(const Json& tag);

    /// The views, for tests.
    QWidget* actionBar() const { return m_actionBar; }
    QLabel* commentBadge() const { return m_actionBar->commentBadge(); }
    QLabel* likeBadge() const { return m_actionBar->likeBadge(); }
    /// The comments under the page's header (title, body, comment heading), which scrolls with
    /// them.
    PagedListWidget* commentsBox() const { return m_list; }
    RefreshListView* listView() const;
    /// Scrolls the middle part until `part` of the header is in view, `margin` from the edge.
    void ensureVisible(QWidget* part, int margin = 0);
    HtmlBodyView* htmlView() const { return m_html; }
    InputContainer* inputBar() const { return m_input; }
    /// The bar of the middle part (the comment bar, or the post's photo bar).
    QWidget* inputWidget() const;
    QWidget* rightColumn() const;
    /// The status views of the middle part, over the bar and its comments.
    StatusStack* middle() const { return m_middle; }

protected:
    void onCreate() override;
    QWidget* pageBody() override;
    void render() override;
    void onDestroy() override;

    /// The page's own lines under the title and its body, into `into`, after each load.
    virtual void fillBody(QVBoxLayout* into) = 0;
    /// The HTML body text to build the gallery from ("" for none).
    virtual QString bodyHtml() const = 0;
    /// Runs after a successful detail load (the page's bar).
    virtual void detailLoaded() {}
    /// The bar's send: the text and the JSON list of its attachments ("[]" for none).
    virtual void sendFromBar(const QString& text, const QString& medias);
    /// Shows the input's hint, and whether the post's bar offers attachments (not in reply mode).
    void applyReplyMode();
    /// Makes an HTML body view of the page's variant that opens the gallery on its pictures.
    HtmlBodyView* makeHtmlView(const QString& html, bool post);

    const DetailKind& m_kind;
    Json m_data = Json::object();

    bool m_isReply = false;
    QString m_replyId = QStringLiteral("0");
    QString m_inputHint;
    InputToggle m_inputToggle;
    FocusNode* m_focus = nullptr;

private:
    void makeMiddle();
    DetailRightColumn* makeRightColumn();
    /// How the page builds its comment items: their replies, toggles and sheets come back here.
    CommentItemOptions rowOptions();
    void sync();
    void syncActionBar();
    void loadComments();
    void redbagTap(const Json& ad);
    Json* itemMut();

    QString m_id;
    bool m_detailLoaded = false;
    bool m_isNetError = false;
    ListController* m_controller = nullptr;
    Json m_banner = Json::array();
    Json m_imgPreview = Json::object();
    std::function<void(bool ok)> m_refreshDone;
    int m_dataVersion = 0;
    int m_shownDataVersion = -1;

    StatusStack* m_middle = nullptr;
    InputContainer* m_input = nullptr;
    InputPhotoContainer* m_photoInput = nullptr;
    PagedListWidget* m_list = nullptr;
    DetailColumn* m_column = nullptr;
    QWidget* m_hotHolder = nullptr;
    DetailActionBar* m_actionBar = nullptr;
    DetailRightColumn* m_right = nullptr;
    HtmlBodyView* m_html = nullptr;
};
