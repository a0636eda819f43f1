#pragma once

#include "inputs/input_container.h"
#include "model/json.h"
#include "net/network_http.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

class FocusNode;
class InputTextField;
class QGridLayout;
class QLabel;
class QMimeData;
class RoundedBox;
class TapBox;

/// The comment bar of a community post: like `InputContainer` it lays the page's content out
/// above itself and hands its host a toggle, and a comment may also carry up to three pictures
/// or one video. Each file is uploaded as soon as it is picked (or dropped or pasted, for
/// pictures); a send hands over the text and the JSON list of the uploaded media.
class InputPhotoContainer : public QWidget {
    Q_OBJECT
public:
    using SendAction = std::function<void(const QString& text, const QString& mediaJson)>;

    /// Takes ownership of `header` (the host's row while the panel is closed) and `content`.
    /// Without `attachmentsAllowed` (replies) the panel has no media area and no mode switch.
    InputPhotoContainer(QWidget* header, QWidget* content, FocusNode* focusNode,
                        bool attachmentsAllowed, const QString& hint, SendAction onSend,
                        std::function<void(InputToggle toggle)> toggleReceiver,
                        std::function<void()> onOutside, QWidget* parent = nullptr);

    /// Opens or closes the panel; the previous value. See `InputToggle`.
    bool inputToggle(bool open);
    InputToggle toggle();
    bool isOpen() const { return m_open; }

    bool pictureMode() const { return m_pictureMode; }
    int mediaLimit() const { return m_pictureMode ? 3 : 1; }
    /// The uploaded media, in the order they were added.
    const Json& medias() const { return m_medias; }
    /// The media as the JSON text the send hands over ("[]" when there are none, or while the
    /// bar offers no attachments).
    QString mediaJson() const;
    /// Offers the attachments or takes them away (a reply carries none), keeping what was
    /// picked; a bar built without attachments never offers them.
    void setAttachmentsAllowed(bool allowed);
    bool attachmentsAllowed() const { return m_attachments; }

    /// The mode switch: pictures (true) or one video; either tap drops the uploaded media.
    void setPictureMode(bool pictures);
    /// The add tile: closes the panel and picks a file of the current mode.
    void pickMedia();
    void removeMedia(int index);
    /// Text and media to the send action; the panel closes and empties.
    void send();
    /// Checks and uploads a picture that came by drop or paste; false when the bar does not
    /// take pictures now (closed to attachments, video mode, full).
    bool takePicture(const PickedFile& file);

    InputTextField* field() const { return m_field; }
    FocusNode* focusNode() const { return m_focusNode; }
    QWidget* header() const { return m_headerRow; }
    QWidget* panel() const { return m_panel; }
    RoundedBox* mediaArea() const { return m_mediaArea; }
    /// The add tile, or null while the list is full.
    TapBox* addTile() const { return m_addTile; }
    /// The delete marks of the tiles, in order.
    QList<TapBox*> deleteMarks() const { return m_deleteMarks; }
    TapBox* pictureModeRow() const { return m_pictureRow; }
    TapBox* videoModeRow() const { return m_videoRow; }
    TapBox* sendButton() const { return m_send; }

    /// The side of one media cell.
    static double cellSize();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TapBox* modeRow(bool pictures, const QString& key);
    void rebuild();
    void rebuildMedia();
    void pickPicture();
    void pickVideo();
    void uploadPicture(const PickedFile& file);
    void uploadVideo(const PickedFile& file);
    void added(Json media);
    bool acceptsPictures() const;
    std::optional<PickedFile> pictureFrom(const QMimeData* data);
    static bool offersPicture(const QMimeData* data);

    QWidget* m_content;
    FocusNode* m_focusNode;
    bool m_attachments;
    SendAction m_onSend;
    std::function<void()> m_onOutside;
    QWidget* m_headerRow;
    QWidget* m_panel;
    RoundedBox* m_fieldBox;
    InputTextField* m_field;
    RoundedBox* m_mediaArea = nullptr;
    QGridLayout* m_grid = nullptr;
    TapBox* m_pictureRow = nullptr;
    TapBox* m_videoRow = nullptr;
    TapBox* m_send;
    TapBox* m_addTile = nullptr;
    QList<TapBox*> m_deleteMarks;
    std::unique_ptr<QTemporaryDir> m_pasteDir;
    int m_pastes = 0;

    bool m_pictureMode = true;
    bool m_open = false;
    Json m_medias = Json::array();
    bool m_contentPressed = false;
};
