#pragma once

#include "markdown/markdown_format.h"
#include "model/json.h"
#include "net/network_http.h"
#include "overlays/alert_overlay.h"
#include "theme/text_style.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPlainTextEdit;
class QStackedLayout;
class QTextDocument;
class TapBox;

/// The body editor of both editors: a row of 17 markdown commands over a multi-line field. A
/// command applies where the caret or the selection was last left in the field. The link, image
/// and video buttons run small flows of their own: a link dialog, a picture upload, and a video
/// upload (cover picture and video, the video put to a pre-signed address) that inserts the
/// site's player markup.
class MarkDownToolView : public QWidget {
    Q_OBJECT
public:
    /// `controller` is the host's text, which it may replace at any time; it must outlive the
    /// view. `onChanged` hears the whole text at every change of the text or the selection.
    MarkDownToolView(std::function<void(const QString&)> onChanged, const QString& initialText,
                     QTextDocument* controller, const QString& hint, const TextStyle& style,
                     QWidget* parent = nullptr);
    ~MarkDownToolView() override;

    /// Applies `type` at the remembered selection; `alt` defaults to the selected text.
    void onTap(MarkdownType type, const std::optional<QString>& alt = std::nullopt,
               const std::optional<QString>& link = std::nullopt);
    /// The link dialog, filled with the selected text.
    void showLinkAlert(MarkdownType type);
    /// Asks for the video upload information, then opens the video dialog.
    void getData(MarkdownType type);
    /// The video dialog with its cover and video rows.
    void showVideoAlert(MarkdownType type);
    /// Picks and uploads a picture: inserted, or the video's cover while the video flow runs.
    void imagePickerAssets();
    void uploadFileImg(const PickedFile& file);
    /// Picks and uploads the video of the video flow.
    void imagePickerVideoAssets();
    void uploadVideo(const PickedFile& file);

    /// The field, its remembered selection and the flow's state.
    QPlainTextEdit* field() const { return m_field; }
    int lastBase() const { return m_lastBase; }
    int lastExtent() const { return m_lastExtent; }
    bool videoDialogOpen() const { return m_videoDialogOpen; }
    bool isLoading() const { return m_isLoading; }
    QString coverUrl() const { return m_coverUrl; }
    QString videoUrl() const { return m_videoUrl; }
    /// The open link or video dialog, if any.
    AlertOverlay* dialog() const { return m_dialog; }

    /// The object names of the buttons, in command order.
    static QString buttonName(MarkdownType type);
    /// The extensions a video may have, in lower case.
    static bool acceptedVideoName(const QString& name);

private:
    // What a tap on the button of `type` starts.
    void command(MarkdownType type);
    void remember();
    void setLoading(bool loading);
    void uploadFailed(const std::optional<Json>& reply);
    // The flow of the video button ends without a video: the next picture is a picture again.
    void endVideoFlow();

    std::function<void(const QString&)> m_onChanged;
    QPointer<QTextDocument> m_controller;
    QPlainTextEdit* m_field = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_editor = nullptr;
    QWidget* m_loading = nullptr;
    QPointer<AlertOverlay> m_dialog;
    int m_lastBase = 0;
    int m_lastExtent = 0;
    bool m_videoDialogOpen = false;
    QString m_coverUrl;
    QString m_videoUrl;
    bool m_isLoading = false;
    Json m_r2Info;
};
