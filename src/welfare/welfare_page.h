#pragma once

#include "model/json.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class GenCustomNav;
class LazyPage;
class StatusStack;
class WelfareRecApps;

/// The welfare tab: the tab header, and under it a bar of the app categories the server sends,
/// each over its own list of apps, kept while the user switches categories. Loads the
/// categories once, when it is made.
class WelfarePage : public QWidget {
    Q_OBJECT
public:
    explicit WelfarePage(bool isCurrent, QWidget* parent = nullptr);

    bool isCurrent() const { return m_isCurrent; }
    bool isLoading() const { return m_loading; }
    bool hasNetError() const { return m_netError; }
    const Json& categories() const { return m_categories; }
    const Json& banner() const { return m_banner; }
    /// The bar; null until the categories have arrived.
    GenCustomNav* nav() const { return m_nav; }
    /// The apps of category `index`; null until that category has been selected.
    WelfareRecApps* appsPage(int index) const;
    /// The view under the header now: the loading or error placeholder, or the bar.
    QWidget* current() const;

    /// Whether a category with `name` shows its apps as rows: the recommended one.
    static bool isRecommend(const QString& name);

private:
    void reqCategories();
    void build();
    void placeHeader();

    bool m_isCurrent = false;
    bool m_loading = true;
    bool m_netError = false;
    Json m_categories = Json::array();
    Json m_banner = Json::array();
    QList<LazyPage*> m_pages;
    GenCustomNav* m_nav = nullptr;
    StatusStack* m_status = nullptr;
    QPointer<QWidget> m_header;
};
