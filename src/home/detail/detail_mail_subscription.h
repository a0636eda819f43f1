#pragma once

#include <functional>

class QWidget;

/// The mail subscription advert of the article and series pages (a "redbag_ad" of type 3).
namespace DetailMail {

/// Subscribes the user of the store to the update mails: a guest is asked to log in and a user
/// without an address to give one; `subscribed` says whether the detail marks the user as
/// subscribed already. On the server's yes, `onSubscribed` runs (also after the page has
/// closed, so it must guard its page) and the success dialog shows the address. `context`
/// opens the login and address pages.
void subscribe(QWidget* context, bool subscribed, std::function<void()> onSubscribed);

} // namespace DetailMail
