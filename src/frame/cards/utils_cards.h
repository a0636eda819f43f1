#pragma once

#include "cards/content_card_delegate.h"
#include "cards/news_card.h"
#include "cards/post_card.h"
#include "model/json.h"

#include <memory>

class QListView;
class QWidget;

namespace Utils {

/// The article card of `item` as a widget (a screen showing one card).
QWidget* newsModuleUI(QWidget* context, const Json& item, const NewsCardOptions& options = {});
/// The article card painter of the list `view`, owned by it.
ContentCardDelegate* newsModuleUI(QListView* view, const NewsCardOptions& options = {});

/// The post card of `item` as a widget; it writes "is_fans" and the club prices into `item`.
QWidget* postModuleUI(const std::shared_ptr<Json>& item, const PostCardOptions& options = {},
                      QWidget* parent = nullptr);
/// The post card painter of the list `view`, owned by it.
ContentCardDelegate* postModuleUI(QListView* view, const PostCardOptions& options = {});

} // namespace Utils
