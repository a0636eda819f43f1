#include "model/response_model.h"

std::optional<ResponseStatus> ResponseStatus::fromJson(const Json& body) {
    JsonReader reader(body);
    ResponseStatus head;
    reader("status", head.status);
    reader("msg", head.msg);
    // Neither flag is kept, but a flag of the wrong kind still makes the reply unreadable.
    bool crypt = false;
    bool isVip = false;
    reader("crypt", crypt);
    reader("isVip", isVip);
    if (!reader.ok())
        return std::nullopt;
    return head;
}
