#pragma once

class QUrl;

/// What the web page may load, in every frame.
namespace WebRules {

/// A navigation of a frame: the main frame goes only to web addresses; an embedded frame also
/// to the empty and inline documents a page writes into its own frames (about:blank,
/// about:srcdoc), which fetch nothing. Every other scheme (file, data, blob, javascript, ftp,
/// custom ones) is refused, so nothing is handed to the desktop either.
bool navigationAllowed(const QUrl& url, bool isMainFrame);

/// A request the engine is about to make for any frame: a document only from a web address; a
/// subresource (picture, style, script, media) also from data: and blob: addresses, which hold
/// bytes the page already has and fetch nothing.
bool requestAllowed(const QUrl& url, bool isDocument);

} // namespace WebRules
