/*
 * Makes article and post cards in two shapes: a widget for a single item, or a delegate that gets
 * its options once for a whole list.
 */
#include "util/utils_cards.h"

#include "views/card_widget.h"

namespace Utils {

QWidget* newsModuleUI(QWidget* context, const Json& item, const NewsCardOptions& options) {
    // The card gets its own copy of the item, so later changes to the caller's do not reach it.
    return new CardWidget(std::make_shared<Json>(item), options, context);
}

CardDelegate* newsModuleUI(QObject* parent, const NewsCardOptions& options) {
    auto* delegate = new CardDelegate(CardDelegate::Kind::News, parent);
    delegate->setNewsOptions(options);
    return delegate;
}

QWidget* postModuleUI(const std::shared_ptr<Json>& item, const PostCardOptions& options,
                      QWidget* parent) {
    // Shares the caller's item instead of copying it.
    return new CardWidget(item, options, parent);
}

CardDelegate* postModuleUI(QObject* parent, const PostCardOptions& options) {
    auto* delegate = new CardDelegate(CardDelegate::Kind::Post, parent);
    delegate->setPostOptions(options);
    return delegate;
}

} // namespace Utils
