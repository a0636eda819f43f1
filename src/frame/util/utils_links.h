#pragma once

#include "model/json.h"

#include <QString>

class QWidget;

namespace Utils {

/// Opens an absolute http or https address in the system browser. Anything else (a relative
/// text, another scheme) and a refusal of the system show the "wzcw" toast instead.
void openURL(const QString& url);

/// Acts on an advert or banner item ("url_str", "redirect_type", "report_id", "report_type"):
/// reports the click, then opens its page route (redirect type 1) or its address in the browser.
void openRoute(QWidget* context, const Json& item);

/// The item's picture: the first non-empty of its fifteen picture keys, else its "url", else "".
QString getPICURL(const Json& item);

} // namespace Utils
