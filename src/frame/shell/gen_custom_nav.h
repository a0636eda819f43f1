#pragma once

#include "theme/text_style.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;
class QSpacerItem;
class SwipePages;

/// How `GenCustomNav` draws its selected title: on a chip, after a dot, or over a short bar.
enum class GenCustomNavType { cover, dotline, line };

/// "GenCustomNavType." followed by the value's name.
QString genCustomNavTypeName(GenCustomNavType type);

/// The named arguments of `GenCustomNav`; sizes in design units unless said otherwise.
struct GenCustomNavOptions {
    std::optional<TextStyle> defaultStyle;
    std::optional<TextStyle> selectStyle;
    /// Centres the titles between the two end views.
    bool isCenter = false;
    GenCustomNavType type = GenCustomNavType::dotline;
    int initIndex = 0;
    /// The site label at the left and the search icon at the right (when not centred).
    bool isGuide = false;
    double labelPadding = 20;
    double margin = 0;
    /// Given, once, the function that selects a tab by index as a swipe would.
    std::function<void(std::function<void(int)>)> selectFunc;
    /// Empty space before the titles, in device-independent pixels.
    double leftMargin = 0;
    /// A view at the right end of the title row; the bar owns it.
    QWidget* rightChild = nullptr;
};

/// A scrollable row of tab titles over pages swiped horizontally, kept in step: a title tap
/// slides the pages to its page, a swipe moves the selection. Every page stays built.
class GenCustomNav : public QWidget {
    Q_OBJECT
public:
    /// The bar owns `pages`, one per title in the same order.
    GenCustomNav(const QList<QWidget*>& pages, const QStringList& titles,
                 GenCustomNavOptions options = {}, QWidget* parent = nullptr);

    int currentIndex() const { return m_current; }
    /// True from a title tap until its slide has ended.
    bool tapping() const { return m_tapping; }
    const QStringList& titles() const { return m_titles; }
    /// New titles over the same pages.
    void setTitles(const QStringList& titles);
    const TextStyle& defaultStyle() const { return m_defaultStyle; }
    const TextStyle& selectStyle() const { return m_selectStyle; }
    /// The pages, or null when there are no titles.
    SwipePages* pageView() const { return m_pages; }
    /// The view of a title, for a tap on it.
    QWidget* titleView(int index) const;

    /// What a tap on a title does.
    void tapTitle(int index);
    /// Selects a tab as a swipe does.
    void select(int index);

    /// The slide after a title tap.
    static constexpr int kSlideMs = 200;
    /// The fixed text of the site label of the guide form.
    static QString siteLabel();

signals:
    void currentChanged(int index);

private:
    void selectTab(int index, bool fromTap);
    void pageScrolled(double position);
    void buildTitles();
    void relayout();
    QWidget* titleItem(int index);
    QWidget* guideLabel();
    QWidget* searchIcon();

    QStringList m_titles;
    GenCustomNavOptions m_options;
    TextStyle m_defaultStyle;
    TextStyle m_selectStyle;
    double m_styleFactor = 1.0;
    int m_current = 0;
    bool m_tapping = false;
    QTimer m_tapTimer;

    SwipePages* m_pages = nullptr;
    QWidget* m_bar = nullptr;
    QHBoxLayout* m_barRow = nullptr;
    QSpacerItem* m_guideGap = nullptr;
    QPointer<QWidget> m_searchIcon;
    QPointer<QLabel> m_siteText;
    QScrollArea* m_titleScroll = nullptr;
    QPointer<QWidget> m_titleRow;
    QList<QPointer<QWidget>> m_titleViews;
};
