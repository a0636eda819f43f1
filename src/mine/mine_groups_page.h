#pragma once

#include "model/json.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QPointer>
#include <QString>

#include <functional>

class QVBoxLayout;

/// The official contact groups: for each group a card of channels in messaging services, each
/// opening its address in the system browser.
class MineGroupsPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineGroupsPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

/// The state of the official groups.
class MineGroupsPageState : public BaseWidgetState {
    Q_OBJECT
public:
    /// The header's three runs: before the red part, the red part, after it.
    static QStringList headerRuns(const QString& whole, const QString& red);
    /// The icon of a channel's "type".
    static QString iconOf(const QString& type);

    bool isLoading() const { return m_loading; }
    const Json& groups() const { return m_groups; }
    /// Loads the groups; `done` runs once the reply has been handled.
    void getData(std::function<void(bool ok)> done = {});

protected:
    void onCreate() override;
    QWidget* pageBody() override;
    void render() override;

private:
    void rebuildGroups();

    Json m_groups = Json::array();
    bool m_loading = true;
    QWidget* m_list = nullptr;
    QPointer<QVBoxLayout> m_blocks;
};
