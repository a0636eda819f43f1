/*
 * Builds news and post cards, with the overload choosing the form: a CardWidget for a single card,
 * or a ContentCardDelegate for a list view.
 */
#include "cards/utils_cards.h"

#include "cards/card_widget.h"

#include <QListView>

namespace Utils {

QWidget* newsModuleUI(QWidget* context, const Json& item, const NewsCardOptions& options) {
    // The widget works on its own copy of the item, whereas the post card shares the caller's map.
    return new CardWidget(std::make_shared<Json>(item), options, context);
}

ContentCardDelegate* newsModuleUI(QListView* view, const NewsCardOptions& options) {
    auto* delegate = new ContentCardDelegate(ContentCardDelegate::Kind::News, view);
    delegate->setNewsOptions(options);
    return delegate;
}

QWidget* postModuleUI(const std::shared_ptr<Json>& item, const PostCardOptions& options,
                      QWidget* parent) {
    return new CardWidget(item, options, parent);
}

ContentCardDelegate* postModuleUI(QListView* view, const PostCardOptions& options) {
    auto* delegate = new ContentCardDelegate(ContentCardDelegate::Kind::Post, view);
    delegate->setPostOptions(options);
    return delegate;
}

} // namespace Utils
