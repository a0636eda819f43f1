#pragma once

#include "model/json.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class GalleryView;
class QLabel;

/// A set of pictures as a zoomable, swipeable gallery on a black page, with a close button and
/// the position "n / m". Its one argument is the enciphered payload {"resources", "index"}.
class HomePreviewViewPage : public BaseWidget {
    Q_OBJECT
public:
    explicit HomePreviewViewPage(const QString& payload, QWidget* parent = nullptr);

    QString payload() const { return m_payload; }

protected:
    BaseWidgetState* cState() override;

private:
    QString m_payload;
};

/// The state of `HomePreviewViewPage`: a page without the template's bar that draws its own.
class HomePreviewViewState : public BaseWidgetState {
    Q_OBJECT
public:
    /// What the payload gave.
    enum class Payload { Empty, Invalid, Valid };
    Payload payloadKind() const { return m_kind; }
    const QStringList& resources() const { return m_resources; }
    /// The current position, from 0.
    int current() const { return m_current; }
    /// The counter's text; "" when there is none.
    QString counterText() const;
    bool isClosing() const { return m_closing; }
    GalleryView* gallery() const { return m_gallery; }
    /// Closes the page by the split view (the close icon).
    void close();

    /// Reads the payload: deciphers it, parses it and checks its shape.
    static Payload read(const QString& payload, QStringList* resources, int* index);

protected:
    void onCreate() override;
    QWidget* appbar() override { return nullptr; }
    QWidget* pageBody() override;

private:
    void setupData();
    void build();

    Payload m_kind = Payload::Empty;
    QStringList m_resources;
    int m_index = 0;
    int m_current = 0;
    bool m_closing = false;
    QPointer<QWidget> m_body;
    GalleryView* m_gallery = nullptr;
    QLabel* m_counter = nullptr;
};
