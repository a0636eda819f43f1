#pragma once

#include "model/json.h"
#include "model/response_model.h"
#include "net/network_http.h"

#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

/// What a call function hands back: the converted envelope, or nullopt on any failure.
template <class T> using ApiDone = std::function<void(std::optional<ResponseModel<T>>)>;
/// What a call function whose data stays raw JSON hands back.
using RawDone = ApiDone<Json>;

/// The steps every call function shares: post, read the envelope, convert, hand back.
namespace ApiCall {

/// One request parameter, holding the JSON kind its key is sent with.
struct Param {
    Json value;
    Param(const QString& text) : value(text.toStdString()) {}
    Param(const char* text) : value(text) {}
    Param(int integer) : value(qint64(integer)) {}
    Param(qint64 integer) : value(integer) {}
    Param(double real) : value(real) {}
    Param(const Json& any) : value(any) {}
    Param(std::nullptr_t) : value(nullptr) {}
};

/// The parameter map in the order given.
inline Json params(std::initializer_list<std::pair<const char*, Param>> entries) {
    Json map = Json::object();
    for (const auto& [key, param] : entries)
        map[key] = param.value;
    return map;
}

/// Posts `params` to `path`; a reply body that is a JSON object is turned into a
/// `ResponseModel<T>` by `convert` (applied to its "data", on a worker), `after` (the call's store
/// and global writers) sees the model before `done` does, and every failure reaches `done` as
/// nullopt. `after` runs even when `context` has been destroyed; `done` does not.
template <class T, class Convert, class After>
void post(const QString& path, Json params, QObject* context, Convert convert, After after,
          ApiDone<T> done) {
    NetworkHttp::postRead(
        path, params, context,
        [convert = std::move(convert), after = std::move(after),
         done = std::move(done)](std::optional<Json> body) -> NetworkHttp::Delivery {
            std::optional<ResponseModel<T>> model;
            if (body && body->is_object())
                model = ResponseModel<T>::fromJson(*body, convert);
            return [after, done, model = std::move(model)](bool callerAlive) mutable {
                if (model)
                    after(*model);
                if (callerAlive && done)
                    done(std::move(model));
            };
        });
}

/// Posts `params` to `path` and hands back the envelope with its "data" as it came.
inline void postRaw(const QString& path, Json params, QObject* context, RawDone done) {
    NetworkHttp::postRead(
        path, params, context,
        [done = std::move(done)](std::optional<Json> body) -> NetworkHttp::Delivery {
            std::optional<RawResponseModel> model;
            if (body && body->is_object())
                model = RawResponseModel::fromJson(std::move(*body));
            return [done, model = std::move(model)](bool callerAlive) mutable {
                if (callerAlive && done)
                    done(std::move(model));
            };
        });
}

/// A call whose model must be read from "data" by `M::fromJson`.
template <class M, class After>
void postModel(const QString& path, QObject* context, After after, ApiDone<M> done) {
    post<M>(
        path, Json(), context, [](const Json& data) { return M::fromJson(data); }, std::move(after),
        std::move(done));
}

/// A payment: on success, with a remaining balance of 0 or more, the shown balance follows it.
void postPayment(const QString& path, Json params, qint64 remainingBalance, QObject* context,
                 RawDone done);

/// Hands back nullopt without sending anything, after the current call has returned.
void refuse(QObject* context, RawDone done);

} // namespace ApiCall
