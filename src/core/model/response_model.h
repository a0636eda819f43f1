#pragma once

#include "model/json.h"
#include "model/json_reader.h"
#include "model/json_release.h"

#include <QString>

#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

/// The status and message that every reply envelope carries.
struct ResponseStatus {
    /// 1 means success; any other value is a refusal.
    qint64 status = 0;
    /// The server's message, shown by the screens on a refusal.
    QString msg;

    /// Reads "status", "msg", "crypt" and "isVip" of `body`; the last two are only checked.
    static std::optional<ResponseStatus> fromJson(const Json& body);
};

/// The envelope of a reply, its "data" converted to `T` (raw JSON by default).
template <class T = Json> struct ResponseModel : ResponseStatus {
    /// The converted payload.
    T data{};

    ResponseModel() = default;
    ResponseModel(const ResponseModel&) = default;
    ResponseModel(ResponseModel&&) noexcept = default;
    ResponseModel& operator=(const ResponseModel&) = default;
    ResponseModel& operator=(ResponseModel&&) noexcept = default;
    /// Raw data of a large reply, let go of by a screen, is freed away from the interface thread.
    ~ResponseModel() {
        if constexpr (std::same_as<T, Json>)
            JsonRelease::drop(data);
    }

    /// Converts `body`: first "data" (null when absent) by `convert`, then the status keys.
    /// Fails when `body` is not a map, `convert` gives nothing or a key has the wrong kind.
    template <class Convert>
    requires std::is_invocable_r_v < std::optional<T>, Convert,
    const Json& >
        static std::optional<ResponseModel> fromJson(const Json& body, Convert&& convert) {
        if (!body.is_object())
            return std::nullopt;
        std::optional<T> converted =
            std::invoke(std::forward<Convert>(convert), JsonReader::valueOf(body, "data"));
        if (!converted)
            return std::nullopt;
        return withStatus(body, std::move(*converted));
    }

    /// Converts `body`, keeping "data" as it came.
    static std::optional<ResponseModel> fromJson(const Json& body) requires std::same_as<T, Json> {
        return fromJson(body, [](const Json& data) { return std::optional<Json>(data); });
    }

    /// Converts `body`, moving "data" out of it rather than copying a large payload.
    static std::optional<ResponseModel> fromJson(Json&& body) requires std::same_as<T, Json> {
        if (!body.is_object())
            return std::nullopt;
        Json data;
        if (auto it = body.find("data"); it != body.end())
            data = std::move(*it);
        return withStatus(body, std::move(data));
    }

private:
    static std::optional<ResponseModel> withStatus(const Json& body, T&& data) {
        std::optional<ResponseStatus> head = ResponseStatus::fromJson(body);
        if (!head)
            return std::nullopt;
        ResponseModel model;
        static_cast<ResponseStatus&>(model) = std::move(*head);
        model.data = std::move(data);
        return model;
    }
};

/// A reply whose data stays raw JSON, read by key in the screens.
using RawResponseModel = ResponseModel<Json>;
