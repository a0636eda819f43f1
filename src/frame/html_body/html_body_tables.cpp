#include "html_body/html_body_writer.h"

#include "theme/style_theme.h"

#include <QTextTable>

#include <algorithm>

// Tables: a table of the markup becomes a table of the document, its cells in their places.

namespace {

// The most table cells a document gets, all its tables together; a table past
// them is written as text.
constexpr int kMaxTableCells = 10000;

struct TableShape {
    int rows = 0;
    int columns = 0;
    // The cells the markup holds, fewer than rows x columns when rows are short.
    int cells = 0;
};

// The rows of `table` (its own, also inside its head, body and foot), the most
// cells one of them has, and all its cells.
TableShape tableShape(const GumboElement& table) {
    int rows = 0;
    int columns = 0;
    int all = 0;
    const auto countRow = [&](const GumboNode* row) {
        ++rows;
        int cells = 0;
        const GumboVector& children = row->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* c = static_cast<const GumboNode*>(children.data[i]);
            if (c->type == GUMBO_NODE_ELEMENT &&
                (c->v.element.tag == GUMBO_TAG_TD || c->v.element.tag == GUMBO_TAG_TH))
                ++cells;
        }
        columns = std::max(columns, cells);
        all += cells;
    };
    for (unsigned i = 0; i < table.children.length; ++i) {
        const auto* c = static_cast<const GumboNode*>(table.children.data[i]);
        if (c->type != GUMBO_NODE_ELEMENT)
            continue;
        if (c->v.element.tag == GUMBO_TAG_TR) {
            countRow(c);
        } else if (HtmlBodyWriter::isTableSection(c->v.element.tag)) {
            const GumboVector& rowsOf = c->v.element.children;
            for (unsigned k = 0; k < rowsOf.length; ++k) {
                const auto* r = static_cast<const GumboNode*>(rowsOf.data[k]);
                if (r->type == GUMBO_NODE_ELEMENT && r->v.element.tag == GUMBO_TAG_TR)
                    countRow(r);
            }
        }
    }
    return {rows, columns, all};
}

} // namespace

bool HtmlBodyWriter::isTableSection(GumboTag tag) {
    return tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_THEAD || tag == GUMBO_TAG_TFOOT;
}

bool HtmlBodyWriter::tablePart(const GumboElement& e, const QTextCharFormat& cf,
                               std::vector<Frame>& stack) {
    const GumboTag tag = e.tag;
    if (tag == GUMBO_TAG_TABLE) {
        const TableShape shape = tableShape(e);
        const qint64 cells = qint64(shape.columns) * shape.rows;
        // Short rows leave cells empty; a table mostly of empty cells, which would cost far
        // more than its markup, stays text too.
        if (shape.cells == 0 || m_tableCells + cells > kMaxTableCells ||
            cells > 2 * qint64(shape.cells) + 16) {
            // Its rows as blocks, its cells as runs of text.
            m_tables.push_back({nullptr, 0, 0});
            startBlock(currentBlockFormat());
            stack.push_back({&e.children, cf, 0, Exit::Table, tag, true});
            return true;
        }
        m_tableCells += int(cells);
        beforeInline();
        if (m_hasContent)
            m_cursor.insertBlock(currentBlockFormat(), m_base);
        QTextTableFormat tf;
        tf.setBorder(1);
        tf.setBorderBrush(QColor::fromRgba(StyleTheme::gray224Color));
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setBorderCollapse(true);
        tf.setCellSpacing(0);
        tf.setCellPadding(6);
        tf.setLeftMargin(m_quoteDepth * 16.0);
        QTextTable* table = m_cursor.insertTable(shape.rows, shape.columns, tf);
        m_tables.push_back({table, shape.rows, shape.columns});
        m_hasContent = false;
        m_pendingBlock = false;
        m_lastSpace = true;
        stack.push_back({&e.children, cf, 0, Exit::Table, tag, false});
        return true;
    }
    if (m_tables.empty() || !m_tables.back().table)
        return false;
    TableLevel& level = m_tables.back();
    if (tag == GUMBO_TAG_TR) {
        ++level.row;
        level.column = 0;
        stack.push_back({&e.children, cf, 0, Exit::None, tag, false});
        return true;
    }
    if (isTableSection(tag)) {
        stack.push_back({&e.children, cf, 0, Exit::None, tag, false});
        return true;
    }
    if (tag != GUMBO_TAG_TD && tag != GUMBO_TAG_TH)
        return false;
    const int row = std::max(level.row, 0);
    if (row >= level.rows || level.column >= level.columns)
        return false;
    m_cursor = level.table->cellAt(row, level.column++).firstCursorPosition();
    m_cursor.setBlockFormat(currentBlockFormat());
    m_hasContent = false;
    m_pendingBlock = false;
    m_lastSpace = true;
    QTextCharFormat cell = cf;
    if (tag == GUMBO_TAG_TH)
        cell.setFontWeight(QFont::Bold);
    stack.push_back({&e.children, cell, 0, Exit::None, tag, false});
    return true;
}

void HtmlBodyWriter::leaveTable() {
    QTextTable* table = m_tables.back().table;
    m_tables.pop_back();
    if (!table) {
        m_pendingBlock = true;
        return;
    }
    // The document keeps a block after every table: the text after it goes there.
    m_cursor = table->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
    m_cursor.setBlockFormat(currentBlockFormat());
    m_hasContent = false;
    m_pendingBlock = false;
    m_lastSpace = true;
}
