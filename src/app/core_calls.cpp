#include "core_calls.h"

#include "api/home_api.h"
#include "api/user_api.h"
#include "net/line_selection.h"
#include "net/network_http.h"

void connectCoreCalls() {
    NetworkHttp::setUserInfoCall([](QObject* context, std::function<void()> completed) {
        reqUserInfo(context, [completed = std::move(completed)](
                                 std::optional<ResponseModel<UserModel>>) { completed(); });
    });
    // The report outlives the start page's choice; its answer is not used.
    LineSelection::setReportCall([](const Json& list) {
        reqReportLine(list, nullptr, [](std::optional<ResponseModel<Json>>) {});
    });
}
