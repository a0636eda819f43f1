#pragma once

#include "markdown/markdown_format.h"

#include <QWidget>

#include <functional>
#include <vector>

/// The command row over the body field: one button per markdown command, each in a square cell,
/// the cells sharing the row's width in eighteen equal parts (the last stays blank). The row is
/// as high as one cell is wide.
class MarkdownToolRow : public QWidget {
    Q_OBJECT
public:
    /// `onCommand` hears the command of every tapped button.
    explicit MarkdownToolRow(std::function<void(MarkdownType)> onCommand,
                             QWidget* parent = nullptr);

    /// The object name of the button of `type`.
    static QString buttonName(MarkdownType type);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<QWidget*> m_cells;
};
