#pragma once

#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class FlowLayout;
class MarkDownToolView;
class QLineEdit;
class QTextDocument;
class QVBoxLayout;

/// The article editor.
class HomeEditorPage : public BaseWidget {
    Q_OBJECT
public:
    explicit HomeEditorPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

/// A title, a markdown body, a cover picture and tags; preview and publish. Only the cover's
/// stored path is kept and sent; the picture shown is the image base followed by it.
class HomeEditorPageState : public BaseWidgetState {
    Q_OBJECT
public:
    HomeEditorPageState();
    ~HomeEditorPageState() override;

    /// Picks and uploads the cover.
    void imagePickerAssets();
    /// The tag dialog.
    void showLabelAlert();
    /// Removes the first tag equal to `tag`.
    void removeTag(const QString& tag);
    /// Removes the cover.
    void removeCover();
    /// Checks title, body, cover and tags in this order, then publishes.
    void _postContent();
    /// The preview of body, title and tags.
    void _previewContent();
    /// The title bar's link: the markdown sample into the body.
    void showSample();

    QString articleTitle() const { return m_title; }
    QString body() const { return m_body; }
    QString coverPath() const { return m_cover; }
    const QStringList& tags() const { return m_tags; }
    /// The tags as the server takes them: a compact JSON array of texts.
    QString tagsJson() const;
    QTextDocument* controller() const { return m_controller; }
    MarkDownToolView* toolView() const { return m_tools; }

protected:
    void onCreate() override;
    QWidget* pageBody() override;
    void render() override;

private:
    void uploadFileImg(const QString& name, const QString& path);
    void refreshCover();
    void refreshTags();

    QString m_title;
    QString m_body;
    QString m_cover;
    QStringList m_tags;
    QTextDocument* m_controller;

    QLineEdit* m_titleField = nullptr;
    MarkDownToolView* m_tools = nullptr;
    QVBoxLayout* m_coverHolder = nullptr;
    QPointer<QWidget> m_coverBox;
    QWidget* m_tagBox = nullptr;
    FlowLayout* m_tagFlow = nullptr;
};
