#pragma once

#include "model/json.h"
#include "views/card_delegate.h"
#include "views/news_card.h"
#include "views/post_card.h"

#include <memory>

class QWidget;

namespace Utils {

/// The article card of `item` as a widget (a screen showing one card).
QWidget* newsModuleUI(QWidget* context, const Json& item, const NewsCardOptions& options = {});
/// The article card painter of a list of articles.
CardDelegate* newsModuleUI(QObject* parent, const NewsCardOptions& options = {});

/// The post card of `item` as a widget; it writes "is_fans" and the club prices into `item`.
QWidget* postModuleUI(const std::shared_ptr<Json>& item, const PostCardOptions& options = {},
                      QWidget* parent = nullptr);
/// The post card painter of a list of posts.
CardDelegate* postModuleUI(QObject* parent, const PostCardOptions& options = {});

} // namespace Utils
