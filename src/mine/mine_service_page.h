#pragma once

#include "mine/service_message.h"
#include "model/json.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QString>

class InputContainer;
class QLabel;
class QScrollArea;
class RightModuleUI;
class StatusStack;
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
    using Piece = ServiceMessage::Piece;

    MineServicePageState();

    /// The runs of a text message: only the parts that form an address are links.
    QList<Piece> characterDeal(const QString& text) const;
    /// The shown size, in design units, of a picture message in a window `windowWidth` units
    /// wide and `windowHeight` high (see `ServiceMessage::pictureSize`).
    static QSizeF pictureSize(const QString& message, double windowWidth, double windowHeight);
    /// The address of a picture message.
    static QString pictureUrl(const QString& message);

    const Json& conversation() const { return m_chat; }
    bool isLoading() const { return m_loading; }
    bool hasError() const { return m_error; }
    int pageNumber() const { return m_page; }
    InputContainer* input() const { return m_input; }
    /// The network-error placeholder (shown or not).
    QWidget* errorPlaceholder() const { return statusStack()->view(Status::Error); }
    /// The message rows shown, top (oldest) first.
    QList<QWidget*> rows() const;

    void getData();
    /// Sends `text` (trimmed; nothing for blanks alone) as a text message.
    void sendContent(const QString& text);
    /// The picture icon: picks an image, uploads it and sends it.
    void imagePickerAssets();

protected:
    void onCreate() override;
    QWidget* pageBody() override;
    void render() override;
    void onDestroy() override;

private:
    InputContainer* chatArea();
    void rebuildRows();
    void insertSent(int type, const QString& message);
    void uploadFileImg(const QString& path, const QString& name);
    QWidget* userDialogue(const Json& message);
    QWidget* serviceDialogue(const Json& message);
    QWidget* dialogue(const Json& message, bool mine);
    QWidget* bubbleContent(const Json& message);

    Json m_chat = Json::array();
    int m_page = 1;
    bool m_loading = true;
    bool m_error = false;

    InputContainer* m_input = nullptr;
    QPointer<RightModuleUI> m_column;
    QPointer<StatusStack> m_areaStatus;
    QWidget* m_talk = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_rows = nullptr;
    bool m_toBottom = false;
};
