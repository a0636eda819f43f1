#pragma once

#include "comments/comment_item.h"
#include "inputs/input_container.h"
#include "model/json.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class FocusNode;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

/// The sheet of all replies to one comment (the head comment) over the window: its own paging
/// and a reply input. The head row edits the very map of the item that opened the sheet.
class RepliesSheet : public QWidget {
    Q_OBJECT
public:
    /// Covers the window of `context`. `id` is the thread's content or post id.
    RepliesSheet(QWidget* context, CommentKind kind, std::shared_ptr<Json> head, QString id);
    /// Opens the sheet of `head` over the window of `context`.
    static RepliesSheet* open(QWidget* context, CommentKind kind, std::shared_ptr<Json> head,
                              const QString& id);

    const std::vector<std::shared_ptr<Json>>& replies() const { return m_replies; }
    bool isLoading() const { return m_isLoading; }
    bool isNetError() const { return m_isNetError; }
    bool isNoMore() const { return m_isNoMore; }
    bool isReply() const { return m_isReply; }
    qint64 pageNumber() const { return m_page; }
    QString hint() const { return m_hint; }

    /// Loads the current page; `done` gets whether the list has ended.
    void load(std::function<void(bool noMore)> done = {});
    void loadMore(std::function<void(bool noMore)> done);
    void retry();
    void send(const QString& text);
    void inputTxt(const QString& commentId, const QString& text);
    void onReply(const QString& hint, const QString& id);
    void resetXcfocusNode();
    void closeSheet();
    InputContainer* inputBar() const { return m_input; }
    QWidget* rows() const { return m_rows; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void layoutPanel();
    QString headHint() const;

    CommentKind m_kind;
    std::shared_ptr<Json> m_head;
    QString m_id;
    qint64 m_page = 1;
    bool m_isNoMore = false;
    bool m_isNetError = false;
    bool m_isLoading = true;
    bool m_isReply = false;
    bool m_loadingMore = false;
    QString m_replyId = QStringLiteral("0");
    QString m_hint;
    std::vector<std::shared_ptr<Json>> m_replies;
    InputToggle m_inputToggle;

    QWidget* m_panel = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_rows = nullptr;
    QScrollArea* m_scroll = nullptr;
    InputContainer* m_input = nullptr;
    FocusNode* m_focus = nullptr;
};
