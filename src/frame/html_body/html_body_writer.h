#pragma once

#include "html_body/html_body_builder.h"

#include <QPointer>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextListFormat>

#include <gumbo.h>

#include <atomic>
#include <vector>

class QTextList;
class QTextTable;

/// Writes a parsed tree into a document. Block elements start a block of their
/// own; the text between them is written with HTML's white-space collapsing,
/// except inside "pre".
class HtmlBodyWriter {
public:
    /// The head, body and foot of a table, which hold its rows.
    static bool isTableSection(GumboTag tag);
    HtmlBodyWriter(QTextDocument* doc, const HtmlBodyStyle& style,
                   std::vector<HtmlBodyObject>& objects);

    /// Writes the tree under `root`; stops early, leaving the document short,
    /// once `cancel` is set. The walk keeps its own stack, so the input's depth
    /// never reaches the call stack.
    void write(const GumboNode* root, const std::atomic<bool>* cancel);

private:
    // What an element does once its children are written.
    enum class Exit { None, List, Item, Element, Table };
    struct Frame {
        const GumboVector* children;
        QTextCharFormat cf;
        unsigned next;
        Exit exit;
        GumboTag tag;
        bool block;
    };
    struct ListLevel {
        QTextListFormat format;
        // The document deletes a list that loses its last block (a list item whose
        // block became another kind of block, a quote): the next item then starts a
        // new one.
        QPointer<QTextList> list;
    };

    struct TableLevel {
        QTextTable* table; // null for a table written as text
        int rows;
        int columns;
        int row = -1;
        int column = 0;
    };

    void walk(const GumboNode* root, const std::atomic<bool>* cancel);
    void enter(const GumboNode* n, const QTextCharFormat& cf, std::vector<Frame>& stack);
    void leave(const Frame& f);
    void startBlock(const QTextBlockFormat& bf);
    void beforeInline();
    QTextBlockFormat currentBlockFormat() const;
    void text(const QString& raw, const QTextCharFormat& cf);
    void insertRun(QString t, const QTextCharFormat& cf);
    void object(HtmlBodyObject obj, const QTextCharFormat& cf);
    void lineBreak(const QTextCharFormat& cf);
    void element(const GumboNode* n, const QTextCharFormat& parent, std::vector<Frame>& stack);
    // A line break, a picture, a video or a chip: written whole; false for other
    // elements.
    bool objectElement(const GumboNode* n, const QTextCharFormat& cf);
    // The character format of the element's text.
    void styleFor(const GumboElement& e, QTextCharFormat& cf) const;
    // A table and its rows and cells, written as a table of the document (one that
    // is empty or past the cells' bound as blocks of text); false for other elements.
    bool tablePart(const GumboElement& e, const QTextCharFormat& cf, std::vector<Frame>& stack);
    // Ends a cell's text, or the table, where the cursor then goes on.
    void leaveTable();
    // A list, a list item or a rule; false for other elements.
    bool listOrRule(const GumboElement& e, const QTextCharFormat& cf, std::vector<Frame>& stack);

    const HtmlBodyStyle& m_style;
    std::vector<HtmlBodyObject>& m_objects;
    QTextCursor m_cursor;
    QTextCharFormat m_base;
    QTextBlockFormat m_blockBase;
    std::vector<ListLevel> m_lists;
    // The tables being written, innermost last; a table written as text has none.
    std::vector<TableLevel> m_tables;
    int m_tableCells = 0;
    int m_pre = 0;
    int m_quoteDepth = 0;
    bool m_hasContent = false;
    bool m_pendingBlock = false;
    bool m_lastSpace = true;
};
