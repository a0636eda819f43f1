#pragma once

#include <QList>
#include <QStringList>

class GenCustomNav;
class QWidget;

/// The tab bars of the personal centre's lists, built one way.
class MineTabNav {
public:
    /// Titles under the short red bar, the selected one red and the others dark, both 14;
    /// `labelPadding` and `margin` in design units.
    static GenCustomNav* lineTabs(const QList<QWidget*>& pages, const QStringList& titles,
                                  double labelPadding = 20, double margin = 0,
                                  QWidget* rightChild = nullptr);
    /// Centred titles on a pill, the selected one red and the others dark.
    static GenCustomNav* pillTabs(const QList<QWidget*>& pages, const QStringList& titles);
};
