#include "api/api_hooks.h"

#include "api/home_api.h"
#include "api/user_api.h"
#include "net/line_selection.h"
#include "net/network_http.h"

namespace {

void askUserInfo(QObject* context, std::function<void()> completed) {
    reqUserInfo(context, [completed = std::move(completed)](
                             std::optional<ResponseModel<UserModel>>) { completed(); });
}

// The report outlives the start page's choice; its answer is not used.
void postReport(const Json& list) {
    reqReportLine(list, nullptr, [](std::optional<ResponseModel<Json>>) {});
}

} // namespace

void wireApiHooks() {
    NetworkHttp::setUserInfoCall(askUserInfo);
    LineSelection::setReportCall(postReport);
}
