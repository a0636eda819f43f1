#pragma once

#include <QPlainTextEdit>
#include <QTextLine>

#include <functional>

class QMimeData;

/// The borderless text field of the input bars: one line that grows up to `maxLines` and then
/// scrolls, no length limit. Return inserts a line break; Ctrl+Return asks to send.
class InputTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    InputTextField(int maxLines, QRgb textColor, QRgb hintColor, QWidget* parent = nullptr);

    void setHint(const QString& hint);
    QString hint() const { return placeholderText(); }
    /// The lines shown at once (1 to `maxLines`).
    int visibleLines() const { return m_visibleLines; }
    int maxLines() const { return m_maxLines; }

    /// Offered every paste and drop first; returns true when it took the data (pictures), so
    /// nothing is inserted as text.
    void setMediaHandler(std::function<bool(const QMimeData*)> handler);

signals:
    /// Ctrl+Return or Ctrl+Enter.
    void submitRequested();
    /// The field was pressed with the primary button.
    void pressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void fitHeight();
    double lineHeight(const QTextLine& line) const;

    int m_maxLines;
    int m_visibleLines = 1;
    mutable double m_sampleLine = 0;
    std::function<bool(const QMimeData*)> m_mediaHandler;
};
