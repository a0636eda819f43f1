#include "inputs/input_text_field.h"

#include "theme/text_style.h"
#include "widgets/screen_kit.h"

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
    // Shown once the text is taller than the field: the lists' thin bar.
    Utils::thinScrollBar(verticalScrollBar());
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

    // The layout counts lines only once it has laid the text out, which may come later.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &InputTextField::fitHeight);
    connect(document(), &QTextDocument::contentsChanged, this, &InputTextField::fitHeight);
    fitHeight();
}

void InputTextField::setHint(const QString& hint) {
    setPlaceholderText(hint);
}

void InputTextField::setMediaHandler(std::function<bool(const QMimeData*)> handler) {
    m_mediaHandler = std::move(handler);
}

double InputTextField::lineHeight(const QTextLine& line) const {
    // Chinese glyphs come from a fallback font whose lines are taller than the field's own
    // font says; a sample line with one of them sets the least height of a line.
    if (m_sampleLine <= 0) {
        QTextLayout sample(QStringLiteral("中Ag"), font());
        sample.beginLayout();
        const QTextLine first = sample.createLine();
        m_sampleLine = first.isValid() ? first.height() : QFontMetricsF(font()).lineSpacing();
        sample.endLayout();
    }
    return std::max(m_sampleLine, line.isValid() ? line.height() : 0.0);
}

void InputTextField::fitHeight() {
    // The plain-text layout counts wrapped lines as its height.
    const int lines = int(std::ceil(document()->documentLayout()->documentSize().height()));
    m_visibleLines = std::clamp(lines, 1, m_maxLines);
    double content = 0;
    int counted = 0;
    for (QTextBlock block = document()->firstBlock(); block.isValid() && counted < m_visibleLines;
         block = block.next()) {
        const QTextLayout* layout = block.layout();
        const int count = layout ? layout->lineCount() : 0;
        if (count == 0) {
            content += lineHeight(QTextLine());
            ++counted;
        }
        for (int i = 0; i < count && counted < m_visibleLines; ++i, ++counted)
            content += lineHeight(layout->lineAt(i));
    }
    for (; counted < m_visibleLines; ++counted)
        content += lineHeight(QTextLine());
    const int height = int(std::ceil(content)) + 2 * frameWidth() + 2;
    if (height != this->height())
        setFixedHeight(height);
    setVerticalScrollBarPolicy(lines > m_maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // While everything fits, the first line stays at the top, also after the field grew.
    if (lines <= m_maxLines)
        verticalScrollBar()->setValue(0);
    else
        ensureCursorVisible();
}

void InputTextField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    fitHeight();
}

void InputTextField::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        emit submitRequested();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void InputTextField::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit pressed();
    QPlainTextEdit::mousePressEvent(event);
}

bool InputTextField::canInsertFromMimeData(const QMimeData* source) const {
    return QPlainTextEdit::canInsertFromMimeData(source) || source->hasImage() || source->hasUrls();
}

void InputTextField::insertFromMimeData(const QMimeData* source) {
    if (m_mediaHandler && m_mediaHandler(source))
        return;
    // Only text goes into the field: never an address or a picture's data.
    if (source->hasText())
        insertPlainText(source->text());
}
