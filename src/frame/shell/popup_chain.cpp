/*
 * Decides from a ConfigModel which pop-ups to show and shows them one after another. run() puts
 * the context and its own copy of the config into a Run, whose steps hand callbacks to
 * UpdateSysAlert; those callbacks start the next step, so no loop or timer drives the chain. The
 * config must carry a versionMsg, or nothing is shown. isNewer() decides whether the update notice
 * comes first, and routeOf() turns a router advert's address into a route.
 */
#include "shell/popup_chain.h"

#include "global/app_global.h"
#include "shell/update_sysalert.h"
#include "util/utils_hooks.h"
#include "util/utils_links.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcPopupChain, "vexa.frame.popups")

std::optional<std::vector<qulonglong>> versionNumbers(const QString& version) {
    if (version.isEmpty())
        return std::nullopt;
    std::vector<qulonglong> numbers;
    // Splitting keeps empty parts, so "1..2" or a trailing dot fails the digit test and rejects
    // the whole string. The digit test is needed beside toULongLong(), which accepts surrounding
    // spaces; ok turns false for a number too large for the type.
    for (const QString& part : version.split(u'.')) {
        bool digits = !part.isEmpty();
        for (QChar c : part)
            digits = digits && c >= u'0' && c <= u'9';
        bool ok = false;
        const qulonglong number = part.toULongLong(&ok);
        if (!digits || !ok)
            return std::nullopt;
        numbers.push_back(number);
    }
    return numbers;
}

// One run of the chain; every step holds it until the chain ends.
struct Run : std::enable_shared_from_this<Run> {
    QPointer<QWidget> context;
    ConfigModel config;

    bool alive() const { return !context.isNull(); }

    QString configText(QString BconfModel::*field) const {
        return config.config ? (*config.config).*field : QString();
    }

    void start() {
        if (!config.versionMsg)
            return;
        const VersionModel& notice = *config.versionMsg;
        const QString own = AppGlobal::appinfoValue(QStringLiteral("version"));
        if (!PopupChain::isNewer(notice.version, own)) {
            showAdvert(0);
            return;
        }
        auto self = shared_from_this();
        const QString apk = notice.apk;
        UpdateSysAlert::showUpdateAlert(
            [self] {
                // The context may have been destroyed while the alert was open.
                if (self->alive())
                    self->showAdvert(0);
            },
            [apk] { Utils::openURL(apk); },
            [self] { Utils::openURL(self->configText(&BconfModel::solution)); }, notice.must == 1,
            [self] { Utils::openURL(self->configText(&BconfModel::office_site)); }, notice.tips);
    }

    void showAdvert(qsizetype index) {
        if (index >= config.pop_ads.size())
            return;
        auto self = shared_from_this();
        const AlertAdsModel ad = config.pop_ads.at(index);
        UpdateSysAlert::showAvtivetysAlert(
            ad,
            [self, ad, index] {
                if (!self->alive())
                    return;
                Utils::hooks().reportClick(self->context, Json(ad.report_id), Json(ad.report_type));
                if (ad.type == u"router") {
                    Utils::hooks().jumpRoute(self->context, PopupChain::routeOf(ad.url_str));
                    return;
                }
                Utils::openURL(ad.url_str.trimmed());
                self->afterAdvert(index);
            },
            [self, index] {
                if (self->alive())
                    self->afterAdvert(index);
            });
    }

    void afterAdvert(qsizetype index) {
        if (index + 1 < config.pop_ads.size()) {
            showAdvert(index + 1);
            return;
        }
        // start() has already ended the chain when versionMsg is null, so it is read here without
        // a test.
        const VersionModel& notice = *config.versionMsg;
        if (notice.mstatus == 1)
            UpdateSysAlert::showAnnounceAlert({}, {}, notice.message);
    }
};

} // namespace

void PopupChain::run(QWidget* context, const ConfigModel& config) {
    // A shared_ptr is required because the steps call shared_from_this(). After run() returns, the
    // callbacks given to the open alert keep the Run alive.
    auto run = std::make_shared<Run>();
    run->context = context;
    run->config = config;
    qCInfo(lcPopupChain) << "pop-up chain:" << config.pop_ads.size() << "adverts";
    run->start();
}

bool PopupChain::isNewer(const QString& remote, const QString& own) {
    const auto theirs = versionNumbers(remote);
    const auto ours = versionNumbers(own);
    if (!theirs || !ours)
        return false;
    const std::size_t length = std::max(theirs->size(), ours->size());
    for (std::size_t i = 0; i < length; ++i) {
        // With "1.4" against "1.4.1" the third pair is 0 and 1, so the result is false; "1.10"
        // against "1.9" differs at 10 and 9 and gives true.
        const qulonglong a = i < theirs->size() ? (*theirs)[i] : 0;
        const qulonglong b = i < ours->size() ? (*ours)[i] : 0;
        if (a != b)
            return a > b;
    }
    return false;
}

QString PopupChain::routeOf(const QString& urlStr) {
    const QStringList parts = urlStr.split(QStringLiteral("??"));
    if (parts.first() == u"web")
        return QStringLiteral("/web/") + parts.last().mid(4);

    std::vector<std::pair<QString, std::optional<QString>>> arguments;
    if (parts.size() >= 2 && !parts.last().isEmpty()) {
        for (const QString& pair : parts.at(1).split(u'&')) {
            const QStringList pieces = pair.split(u'=');
            std::optional<QString> value;
            if (pieces.size() >= 2)
                value = pieces.at(1);
            auto same = [&](const auto& argument) { return argument.first == pieces.at(0); };
            const auto found = std::find_if(arguments.begin(), arguments.end(), same);
            if (found != arguments.end())
                found->second = value;
            else
                arguments.emplace_back(pieces.at(0), value);
        }
    }
    QString route = u'/' + parts.first();
    for (const auto& argument : arguments)
        route += u'/' + argument.second.value_or(QStringLiteral("null"));
    return route;
}
