#pragma once

#include "comments/comment_item.h"
#include "inputs/input_container.h"
#include "lists/list_controller.h"
#include "model/json.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class FocusNode;
class QKeyEvent;
class PagedList;
class PagedListWidget;

/// The sheet of all replies to one comment (the head comment) over the window: the replies as a
/// paged list, and a reply input. The head row edits the very map of the item that opened the
/// sheet.
class RepliesSheet : public QWidget {
    Q_OBJECT
public:
    /// Covers the window of `context`. `id` is the thread's content or post id.
    RepliesSheet(QWidget* context, CommentKind kind, std::shared_ptr<Json> head, QString id);
    /// Opens the sheet of `head` over the window of `context`.
    static RepliesSheet* open(QWidget* context, CommentKind kind, std::shared_ptr<Json> head,
                              const QString& id);

    /// How the replies page: one limit for both kinds of sheet is the server's own, and a failed
    /// page, also a later one, gives the whole list over to the retry view.
    static ListConfig listConfig();

    PagedList* list() const;
    PagedListWidget* listWidget() const { return m_list; }
    bool isReply() const { return m_isReply; }
    QString hint() const { return m_hint; }

    void send(const QString& text);
    void inputTxt(const QString& commentId, const QString& text);
    void onReply(const QString& hint, const QString& id);
    void resetXcfocusNode();
    void closeSheet();
    InputContainer* inputBar() const { return m_input; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Alt+Left, the back key and Escape: they close the sheet while it is open.
    static bool isBackKey(const QKeyEvent* key);
    bool inWindow(const QObject* object) const;
    /// Whether `widget` lies in a part of the window that the sheet covers.
    bool isBeneath(const QWidget* widget) const;
    /// Whether a dialog or a busy overlay is open, which the back keys wait for.
    bool popupAbove() const;
    void layoutPanel();
    QString headHint() const;
    CommentItemOptions rowOptions();

    CommentKind m_kind;
    std::shared_ptr<Json> m_head;
    QString m_id;
    bool m_isReply = false;
    QString m_replyId = QStringLiteral("0");
    QString m_hint;
    InputToggle m_inputToggle;

    QWidget* m_panel = nullptr;
    QWidget* m_titleLine = nullptr;
    ListController* m_controller = nullptr;
    PagedListWidget* m_list = nullptr;
    InputContainer* m_input = nullptr;
    FocusNode* m_focus = nullptr;
};
