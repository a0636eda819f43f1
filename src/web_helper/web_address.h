#pragma once

class QUrl;

namespace WebAddress {

/// True for an absolute http or https address with a host: the only addresses the web page loads.
bool isWebAddress(const QUrl& url);

} // namespace WebAddress
