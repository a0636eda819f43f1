#pragma once

#include "home/detail/content_detail_state.h"
#include "page/base_widget.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class EpisodeCell;

/// One paid video series: its titles, author line, tags, the episode section (the cover of the
/// current episode, the description, the whole-series purchase and the grid of episodes) and
/// its comments. Episodes are bought with coins and play in the player page.
class HomeSeriesPage : public BaseWidget {
    Q_OBJECT
public:
    /// `cid` is the content id; "0" when the route carries none.
    explicit HomeSeriesPage(const QString& cid, QWidget* parent = nullptr);

    QString cid() const { return m_cid; }

protected:
    BaseWidgetState* cState() override;

private:
    QString m_cid;
};

/// The state of `HomeSeriesPage`.
class HomeSeriesState : public ContentDetailState {
    Q_OBJECT
public:
    explicit HomeSeriesState(const QString& cid);

    /// The series entry of the last reply ("skits").
    const Json& skits() const;
    /// The current episode in the list of the last reply: the one of the kept id, else the
    /// first; null when the list is empty.
    const Json* curEpisode() const;
    /// Makes the episode at `index` of the list the current one, unless it is a preview.
    bool selectEpisode(int index);
    /// Plays the current episode when it is bought and has an address, else offers it.
    void unlockEpisode();
    /// Buys the current episode; the store keeps `remaining` as the balance on success.
    void buyMovie(qint64 remaining);
    /// Offers the whole series.
    void buySeries();
    /// The player route of the current episode.
    QString playerRoute() const;

    /// The views of the episode section, for tests.
    QWidget* section() const { return m_section; }
    QWidget* cover() const { return m_cover; }
    QWidget* seriesButton() const { return m_seriesButton; }
    const QList<EpisodeCell*>& cells() const { return m_cells; }
    int sectionBuilds() const { return m_sectionBuilds; }

protected:
    void fillBody(QVBoxLayout* into) override;
    QString bodyHtml() const override { return {}; }
    void detailLoaded() override;
    void onDestroy() override;

private:
    Json* episodeMut(qint64 id);
    Json* curEpisodeMut();
    /// Prices `entry` for the store's user and opens the purchase or the coin-centre dialog;
    /// `buy` gets the remaining balance when the purchase is confirmed.
    void offer(const Json& entry, std::function<void(qint64)> buy);
    void rebuildSection();
    void openPlayer(const Json& episode);

    std::optional<qint64> m_curId;
    QPointer<QWidget> m_section;
    QWidget* m_cover = nullptr;
    QWidget* m_seriesButton = nullptr;
    int m_sectionBuilds = 0;
    QList<EpisodeCell*> m_cells;
};
