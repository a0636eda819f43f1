#pragma once

#include "model/json.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QPointer>
#include <QString>

class RightModuleUI;

/// One event: its title in the bar, its description, and a timeline of dated article cards, the
/// newest marked, beside the right-hand column.
class HomePlotPage : public BaseWidget {
    Q_OBJECT
public:
    /// `cid` is the content id; "0" when the route carries none.
    explicit HomePlotPage(const QString& cid, QWidget* parent = nullptr);

    QString cid() const { return m_cid; }

protected:
    BaseWidgetState* cState() override;

private:
    QString m_cid;
};

/// The state of `HomePlotPage`.
class HomePlotState : public BaseWidgetState {
    Q_OBJECT
public:
    explicit HomePlotState(const QString& cid);

    void getData();

    bool isLoading() const { return m_isLoading; }
    bool isNetError() const { return m_isNetError; }
    const Json& event() const { return m_event; }
    const Json& entries() const { return m_list; }
    /// What the body shows now.
    enum class Shown { Loading, Error, Loaded };
    Shown shown() const;
    /// The loaded view; null before the first reply.
    QWidget* loaded() const { return m_loaded; }
    /// The date text of an entry: the age of its "created"; "" when it is not a date-time.
    static QString dateText(const Json& entry);

protected:
    void onCreate() override;
    QWidget* pageBody() override;
    void render() override;

private:
    QWidget* buildLoaded();
    QWidget* entry(const Json& item, int index);

    QString m_cid;
    bool m_isLoading = true;
    bool m_isNetError = false;
    Json m_event = Json::object();
    Json m_list = Json::array();
    int m_version = 0;
    int m_shownVersion = -1;

    QPointer<QWidget> m_loaded;
    QPointer<RightModuleUI> m_column;
};
