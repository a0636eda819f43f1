#pragma once

#include "model/json.h"

#include <QStringList>
#include <QWidget>

#include <functional>

/// What the search page shows before a search: the history chips with the clear link, the hot
/// tags, the banner carousel and the hot list. Built from its data; the page makes a new one
/// after every change.
class SearchStartBody : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString& word)> search;
        std::function<void(const QString& word)> remove;
        std::function<void()> clear;
        std::function<void(const Json& tag)> openTag;
    };

    SearchStartBody(const QStringList& history, const Json& hotTags, const Json& banner,
                    const Json& hotList, Actions actions, QWidget* parent = nullptr);

private:
    QWidget* heading(const QString& icon, const QString& key, QWidget* right = nullptr);
    QWidget* emptyBand(const QString& key);
    QWidget* historyChip(const QString& word);
    QWidget* tagChip(const Json& tag);
    QWidget* hotPanel(const Json& hotList);

    Actions m_actions;
};
