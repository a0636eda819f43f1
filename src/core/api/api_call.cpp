/*
 * Holds the payment call, which updates the shown balance on success, and the refusal, which
 * answers without a request.
 */
#include "api/api_call.h"

#include "store/base_store.h"

#include <QTimer>

namespace ApiCall {

void postPayment(const QString& path, Json params, qint64 remainingBalance, QObject* context,
                 RawDone done) {
    post<Json>(
        path, std::move(params), context,
        [](const Json& data) { return std::optional<Json>(data); },
        [remainingBalance](const RawResponseModel& model) {
            // Runs before done, so the caller already sees the new balance. A remaining balance of
            // 0 is written; -1 leaves the old one.
            if (model.status == 1 && remainingBalance >= 0)
                BaseStore::instance().setMoney(remainingBalance);
        },
        std::move(done));
}

void refuse(QObject* context, RawDone done) {
    if (!done)
        return;
    // Callers expect the answer later, never from inside the call they are still making.
    auto answer = [done = std::move(done)] { done(std::nullopt); };
    // With a context, the answer is dropped if that object is destroyed before the timer fires.
    if (context)
        QTimer::singleShot(0, context, std::move(answer));
    else
        QTimer::singleShot(0, std::move(answer));
}

} // namespace ApiCall
