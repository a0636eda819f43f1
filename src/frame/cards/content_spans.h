#pragma once

#include "theme/text_style.h"

#include <QList>
#include <QString>

namespace Utils {

/// One run of a text: plain, or a web address that can be tapped.
struct ContentSpan {
    QString text;
    bool link = false;
};
/// The runs of `text`, in order; no empty run before, between or after the links.
QList<ContentSpan> contentSpans(const QString& text);

/// The rich-text markup of `spans` after an optional plain `extra` run: every run escaped, in a
/// span of `style` (links in `light`, named "span:N" after their place among the links).
QString contentSpanMarkup(const QList<ContentSpan>& spans, const QString& extra,
                          const TextStyle& style, const TextStyle& light);

} // namespace Utils
