/*
 * A plain-text input that grows with its wrapped text up to a line limit and then scrolls. Content
 * changes and resizes both run fitHeight, which turns the laid-out line count into a fixed widget
 * height. Ctrl+Enter and left presses become signals, and incoming mime data is offered to an
 * optional handler before its text is inserted.
 */
#include "views/input_text_field.h"

#include "util/text_style.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

InputTextField::InputTextField(int maxLines, QRgb textColor, QRgb hintColor, QWidget* parent)
    : QPlainTextEdit(parent), m_maxLines(std::max(1, maxLines)) {
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    document()->setDocumentMargin(0);
    setViewportMargins(0, 0, 0, 0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    TextStyle style;
    style.fontSize = 14;
    style.color = QColor::fromRgba(textColor);
    setFont(style.font());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, QColor::fromRgba(textColor));
    palette.setColor(QPalette::PlaceholderText, QColor::fromRgba(hintColor));
    setPalette(palette);

    connect(document(), &QTextDocument::contentsChanged, this, &InputTextField::fitHeight);
    // The empty document has reported no change yet, so the first height is set here.
    fitHeight();
}

void InputTextField::setHint(const QString& hint) {
    setPlaceholderText(hint);
}

void InputTextField::setMediaHandler(std::function<bool(const QMimeData*)> handler) {
    m_mediaHandler = std::move(handler);
}

void InputTextField::fitHeight() {
    // The plain-text layout counts wrapped lines as its height.
    const int lines = int(std::ceil(document()->documentLayout()->documentSize().height()));
    // With a limit of 4, 7 lines give 4 visible lines, and a count of 0 still gives 1.
    m_visibleLines = std::clamp(lines, 1, m_maxLines);
    const int height = m_visibleLines * fontMetrics().lineSpacing() + 2 * frameWidth() + 2;
    // fitHeight also runs from resizeEvent; setting only a changed height lets that cycle come to
    // rest.
    if (height != this->height())
        setFixedHeight(height);
    setVerticalScrollBarPolicy(lines > m_maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    ensureCursorVisible();
}

void InputTextField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // A new width changes where lines wrap, and with it the line count.
    fitHeight();
}

void InputTextField::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Other modifiers may be held too, so Ctrl+Shift+Enter also submits; Enter without Ctrl falls
    // through and starts a new line.
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        emit submitRequested();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void InputTextField::mousePressEvent(QMouseEvent* event) {
    // The signal goes out before the base class moves the cursor.
    if (event->button() == Qt::LeftButton)
        emit pressed();
    QPlainTextEdit::mousePressEvent(event);
}

bool InputTextField::canInsertFromMimeData(const QMimeData* source) const {
    // Images and links are accepted as well, so that a drop without text can still reach the media
    // handler.
    return QPlainTextEdit::canInsertFromMimeData(source) || source->hasImage() || source->hasUrls();
}

void InputTextField::insertFromMimeData(const QMimeData* source) {
    // A true result means that the handler took the data, and nothing is inserted.
    if (m_mediaHandler && m_mediaHandler(source))
        return;
    // Only text goes into the field: never an address or a picture's data.
    if (source->hasText())
        insertPlainText(source->text());
}
