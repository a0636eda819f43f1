#pragma once

#include "model/json.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QList>
#include <QPointer>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

#include <vector>

class InputContainer;
class ListController;
class PagedList;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

/// The service chat: the conversation with the service desk, sending texts and pictures, the
/// web addresses in texts as links, and the way to the common questions.
class MineServicePage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineServicePage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

/// The state of the service chat.
class MineServicePageState : public BaseWidgetState {
    Q_OBJECT
public:
    /// One run of a text message: plain, or an address that opens when tapped.
    struct Piece {
        QString text;
        bool link = false;
        bool operator==(const Piece&) const = default;
    };

    MineServicePageState();

    /// The runs of a text message: only the parts that form an address are links.
    QList<Piece> characterDeal(const QString& text) const;
    /// The shown size, in design units, of a picture message in a window `windowWidth` units
    /// wide: its "w_h" scaled to fit, or 150 x 150 without a usable size.
    static QSizeF pictureSize(const QString& message, double windowWidth);
    /// The address of a picture message.
    static QString pictureUrl(const QString& message);

    /// The conversation shown, newest first: the messages sent from this page, then the pages
    /// of the server's list.
    Json conversation() const;
    bool isLoading() const;
    /// Whether the first page failed (the error placeholder stands).
    bool hasError() const;
    /// The pages of the server's list; later pages are older messages, shown above.
    PagedList* list() const;
    InputContainer* input() const { return m_input; }
    /// The network-error placeholder (shown or not).
    QWidget* errorPlaceholder() const { return m_errorView; }
    /// The line above the oldest message while an older page is on its way or has failed (a tap
    /// on it asks that page again).
    QWidget* olderStatus() const { return m_older; }
    /// The message rows shown, top (oldest) first.
    QList<QWidget*> rows() const;

    /// Loads the first page.
    void getData();
    /// The page of older messages, when there are more and none is on its way.
    void loadOlder();
    /// Sends `text` (trimmed; nothing for blanks alone) as a text message.
    void sendContent(const QString& text);
    /// The picture icon: picks an image, uploads it and sends it.
    void imagePickerAssets();

protected:
    void onCreate() override;
    QWidget* pageBody() override;
    void onDestroy() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();
    void rebuildRows();
    void insertOlder(int first, int last);
    void showOlderStatus();
    void keepPlace(int max);
    void holdRow(QWidget* row);
    void dropRepeats(Json& page) const;
    void insertSent(int type, const QString& message);
    void uploadFileImg(const QString& path, const QString& name);
    QWidget* messageRow(const Json& message);
    QWidget* userDialogue(const Json& message);
    QWidget* serviceDialogue(const Json& message);
    QWidget* dialogue(const Json& message, bool mine);
    QWidget* bubbleContent(const Json& message);

    ListController* m_controller = nullptr;
    // The messages sent from this page, newest first; they stand below the server's pages.
    std::vector<Json> m_sent;
    QRegularExpression m_link;

    QPointer<QWidget> m_body;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_errorView = nullptr;
    QWidget* m_waiting = nullptr;
    QWidget* m_loaded = nullptr;
    InputContainer* m_input = nullptr;
    QStackedLayout* m_area = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_talk = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_older = nullptr;
    QLabel* m_olderText = nullptr;
    // How far the view stands above the newest message: it keeps that place whatever is added
    // above or below, so an older page does not move the messages being read.
    int m_fromBottom = 0;
    // While older messages come: the row kept at its place in the view, and that place.
    QPointer<QWidget> m_held;
    int m_heldAt = 0;
    bool m_placing = false;
};
