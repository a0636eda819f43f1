#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <vector>

/// A QR code of a text, drawn black on white with a quiet zone, as large as the widget.
class MineQrCode : public QWidget {
    Q_OBJECT
public:
    explicit MineQrCode(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    /// The modules of `text` row by row (true is dark); empty when it cannot be encoded (the
    /// empty text, for one).
    static std::vector<std::vector<bool>> modules(const QString& text);
    /// The code of `text` as a picture `side` pixels square, quiet zone included; a white
    /// square when there is no code.
    static QImage image(const QString& text, int side);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    std::vector<std::vector<bool>> m_modules;
};
