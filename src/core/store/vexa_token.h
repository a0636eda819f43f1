#pragma once

#include "store/box_keys.h"

#include <QString>

#include <optional>

class KvBox;

/// The login token, kept as a text under "vexa_token" of the settings box.
namespace VexaToken {

/// The key of the token in the settings box.
inline constexpr const char* key = BoxKeys::token.name;

/// The token; "" when there is none, the box is not open or the stored seal cannot be opened
/// (the user then logs in again); nullopt when the stored value is not a text.
std::optional<QString> read(const KvBox* box);

/// Stores the token, sealed for the user where the system can. False when nothing was stored.
bool write(KvBox* box, const QString& token);

/// Deletes the token. False when the box is not open or the delete failed.
bool remove(KvBox* box);

} // namespace VexaToken
