#pragma once

#include "model/json.h"
#include "store/kv_box.h"

#include <QString>
#include <QStringList>

#include <optional>

/// A key of the settings box `vexabox` whose value is of kind `T` (text, integer, list of texts
/// or map). Every key of the box is declared once below and read and written through it.
template <class T> struct BoxKey {
    const char* name;
    QString key() const { return QString::fromLatin1(name); }

    /// The value, or the kind's default (empty text, 0, empty list, empty map) when the key is
    /// absent or holds nothing; nullopt when it holds another kind or cannot be read.
    std::optional<T> read(const KvBox& box) const {
        if constexpr (std::is_same_v<T, QString>)
            return box.getText(key());
        else if constexpr (std::is_same_v<T, qint64>)
            return box.getInt(key());
        else if constexpr (std::is_same_v<T, QStringList>)
            return box.getTextList(key());
        else
            return box.getMap(key());
    }
    /// False when the write failed.
    bool write(KvBox& box, const T& value) const {
        if constexpr (std::is_same_v<T, QString>)
            return box.putText(key(), value);
        else if constexpr (std::is_same_v<T, qint64>)
            return box.putInt(key(), value);
        else if constexpr (std::is_same_v<T, QStringList>)
            return box.putTextList(key(), value);
        else
            return box.putMap(key(), value);
    }
    /// Writes "nothing", which reads back as an absent key.
    bool clear(KvBox& box) const { return box.putNothing(key()); }
    bool remove(KvBox& box) const { return box.remove(key()); }
    /// True when the key holds a value.
    bool isSet(const KvBox& box) const { return box.contains(key()); }
};

namespace BoxKeys {

/// The login token (sealed for the user where the system can; see `VexaToken`).
inline constexpr BoxKey<QString> token{"vexa_token"};
/// A stored client identifier, used by the identity of platforms without a device identifier.
inline constexpr BoxKey<QString> oauthId{"oauth_id"};
/// The candidate lines of the next start; empty means the built-in lines.
inline constexpr BoxKey<QStringList> linesUrl{"lines_url"};
/// The address of the backup line text; empty means the built-in address.
inline constexpr BoxKey<QString> githubUrl{"github_url"};
/// The official site shown while the start page waits.
inline constexpr BoxKey<QString> officeWeb{"office_web"};
/// The splash advert of the next start: "image" and "url".
inline constexpr BoxKey<Json> adsmap{"adsmap"};
/// The search history, in the order first searched.
inline constexpr BoxKey<QStringList> searchRecord{"search_record"};
/// 1 once the posting rules have been confirmed.
inline constexpr BoxKey<qint64> readRule{"readrule"};
/// The free or paid filter of the my-community page.
inline constexpr BoxKey<qint64> isSubscribe{"is_subscribe"};

} // namespace BoxKeys
