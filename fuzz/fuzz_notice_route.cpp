// Utils::noticeRoute, the page route of an advert's or notice's route string
// ("name??k=v&...", "web??url=...").
//
// Input: one byte whose lowest bit picks how the rest is read (0: UTF-8, 1: raw UTF-16), then the
// route string.
#include "fuzz_input.h"

#include "util/notice_route.h"

#include <QLoggingCategory>
#include <QStringList>

Q_LOGGING_CATEGORY(lcFrameUtils, "vexa.frame.utils")

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("vexa.*=false"));
        return true;
    }();
    (void)quiet;
    FuzzInput in;
    if (!splitInput(data, size, in))
        return 0;
    const QString target = inputText(in);

    const std::optional<QString> route = Utils::noticeRoute(target);
    const QStringList parts = target.split(QStringLiteral("??"));
    if (parts.first() == u"web") {
        // The address stays as it came, for the web page to decode.
        FUZZ_CHECK(route && *route == QStringLiteral("/web/") + parts.last().mid(4));
        return 0;
    }
    if (!route) {
        // Only a pair without a value names no route.
        FUZZ_CHECK(parts.size() >= 2 && !parts.last().isEmpty());
        bool valueless = false;
        for (const QString& pair : parts.at(1).split(u'&'))
            valueless = valueless || !pair.contains(u'=');
        FUZZ_CHECK(valueless);
        return 0;
    }
    // The page's name first, then one argument per distinct key at most.
    FUZZ_CHECK(route->startsWith(u'/' + parts.first()));
    if (parts.size() < 2 || parts.last().isEmpty()) {
        FUZZ_CHECK(*route == u'/' + parts.first());
        return 0;
    }
    FUZZ_CHECK(route->size() <= 1 + parts.first().size() + 2 * parts.at(1).size() + 1);
    return 0;
}
