/*
 * Shows a paged list of day groups under a row with a search box and a date button. onCreate()
 * makes the PagedList and starts loading; pageBody() needs that list, and render() brings the top
 * row up to date whenever the list reports a change. The loader stores the day and "last_ix" in
 * each good page's cursor, and selectedDate() and cursor() read them back from the list. Picking a
 * day sets m_picked and m_withOverlay, which the loader uses up on its next run.
 */
#include "past/past_list_page.h"

#include "api/contents_api.h"
#include "lists/list_reply.h"
#include "lists/paged_list.h"
#include "lists/paged_list_widget.h"
#include "lists/refresh_list_view.h"
#include "overlays/local_png.h"
#include "overlays/toasts.h"
#include "past/day_group_delegate.h"
#include "past/past_date_picker.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/json_value_text.h"
#include "util/utils_hooks.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using DesktopExtension::wi;

namespace {

// Days are kept as text in this one form: dateParam() compares them as strings and showAlertDate()
// parses them back, so both sides must use the same format.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

PastListPage::PastListPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* PastListPage::cState() {
    return new PastListPageState;
}

QDate PastListPageState::today() {
    // The clock comes from the hooks and not from QDate, so the default day, the picker's limit
    // and the request agree on what today is.
    return Utils::hooks().now().date();
}

QString PastListPageState::dateParam(const QString& selected, const QDate& today) {
    // A day equal to today gives an empty string. The same text one day later no longer matches
    // and is sent as it stands.
    return selected == today.toString(kDateFormat) ? QString() : selected;
}

void PastListPageState::onCreate() {
    m_startDate = today().toString(kDateFormat);
    m_list = new PagedList(
        [this](int page, QObject* context, std::function<void(PagedList::Page)> done) {
            // A later page continues the rows shown: their day and the cursor that came with
            // them. Only page 1 starts a picked day.
            const QString day =
                page == 1 && m_picked ? *std::exchange(m_picked, std::nullopt) : selectedDate();
            // Page 1 replaces the rows, so the cursor of the old ones is not sent with it.
            // m_picked is already emptied at this point: if the request fails, a later refresh
            // asks for the day still shown, not for the picked one.
            const QString lastIx = page == 1 ? QString() : cursor();
            BusyView busy;
            if (std::exchange(m_withOverlay, false))
                busy = Utils::startGif(Utils::txt(QStringLiteral("jzz")));
            // Today is read at the moment of each request: past midnight the day is sent.
            reqPastList(dateParam(day, today()), page, lastIx, context,
                        [day, busy, done = std::move(done)](std::optional<RawResponseModel> reply) {
                            // Closed before the reply is looked at, so the overlay also goes away
                            // when there is no reply.
                            busy.close();
                            // Has to be read before `reply` is moved into listPageOf() below. A
                            // missing reply or null data leaves it empty.
                            const QString next = reply && !reply->data.is_null()
                                                     ? Utils::jsonText(reply->data, "last_ix")
                                                     : QString();
                            PagedList::Page rows = listPageOf(std::move(reply));
                            // The day and the cursor travel with the rows, so that the list moves
                            // all three at once when it applies the page, and none when it does
                            // not.
                            if (rows.ok)
                                rows.cursor = Json{{"date", day.toStdString()},
                                                   {"last_ix", next.toStdString()}};
                            done(std::move(rows));
                        });
        },
        this);
    // Connected before load(), so that a change reported during that call is not missed.
    connect(m_list, &PagedList::changed, this, &PastListPageState::render);
    m_list->load();
}

QWidget* PastListPageState::appbar() {
    return nullptr;
}

QWidget* PastListPageState::pageBody() {
    if (QWidget* body = builtBody())
        return body;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(wi(13), wi(10), wi(13), 0);
    column->setSpacing(wi(10));

    m_top = new QWidget;
    auto* row = new QHBoxLayout(m_top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(wi(40));

    auto* search =
        new TapBox([this] { Utils::hooks().jumpRoute(this, QStringLiteral("/homesearchpage")); });
    search->setObjectName(QStringLiteral("pastSearch"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // rule selects by object name, which keeps it off the child widgets.
    search->setAttribute(Qt::WA_StyledBackground);
    search->setFixedHeight(wi(34));
    search->setCursor(Qt::PointingHandCursor);
    // The radius of 17 is half the height of 34, which makes the ends fully round.
    search->setStyleSheet(QStringLiteral("#pastSearch{background:%1;border-radius:%2px;}")
                              .arg(QColor::fromRgba(StyleTheme::gray242Color).name())
                              .arg(wi(17)));
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(wi(10), 0, wi(10), 0);
    searchRow->setSpacing(wi(5));
    searchRow->addStretch();
    searchRow->addWidget(new LocalPNG(QStringLiteral("ov_label_search"), wi(16), wi(16)));
    auto* hint = new QLabel(Utils::txt(QStringLiteral("srsgjz")));
    hint->setTextFormat(Qt::PlainText);
    StyleTheme::font_gray_153_14.now().applyTo(hint);
    searchRow->addWidget(hint);
    searchRow->addStretch();
    m_search = search;
    // The stretch gives the search box all the width the date button leaves over.
    row->addWidget(search, 1);

    auto* date = new TapBox([this] { showAlertDate(); });
    date->setObjectName(QStringLiteral("pastDate"));
    date->setAttribute(Qt::WA_StyledBackground);
    date->setFixedHeight(wi(34));
    date->setCursor(Qt::PointingHandCursor);
    date->setStyleSheet(QStringLiteral("#pastDate{border:1px solid %1;border-radius:%2px;}")
                            .arg(QColor::fromRgba(StyleTheme::black31Color).name())
                            .arg(wi(5)));
    auto* dateRow = new QHBoxLayout(date);
    dateRow->setContentsMargins(wi(12), 0, wi(12), 0);
    dateRow->setSpacing(wi(6));
    // Only the text at build time; render() sets it again when the rows, and so the day, change.
    m_dateText = new QLabel(selectedDate());
    m_dateText->setTextFormat(Qt::PlainText);
    StyleTheme::font_black_31_14.now().applyTo(m_dateText);
    dateRow->addWidget(m_dateText);
    dateRow->addWidget(new LocalPNG(QStringLiteral("ov_calendar"), wi(16), wi(16)));
    m_dateButton = date;
    row->addWidget(date);
    column->addWidget(m_top);

    // The list is made once and kept at a new scale: it holds the rows and their place.
    if (!m_listWidget) {
        PagedListWidget::Options white;
        white.background = QColor::fromRgba(StyleTheme::whiteColor);
        m_listWidget = new PagedListWidget(
            m_list,
            [this](RefreshListView* view) {
                auto* delegate = new DayGroupDelegate(view);
                view->setModel(m_list->model());
                view->viewport()->setCursor(Qt::PointingHandCursor);
                return delegate;
            },
            white);
    }
    // On a later build this moves the kept list from the old body into the new one. It must happen
    // while the old body still exists: the list is the old body's child and would be deleted with
    // it.
    column->addWidget(m_listWidget, 1);
    return body;
}

void PastListPageState::render() {
    // The load starts in onCreate(), so a change can be reported before pageBody() has made the
    // top row.
    if (!m_top)
        return;
    // The top row stands beside the rows and the no-data view, not over the loading or error
    // view of the whole history.
    const bool whole =
        m_list->isLoading() || (m_list->hasNetError() && m_list->model()->size() == 0);
    // A network error with 20 rows shown keeps the top row, the same error with no rows hides it.
    // An empty list without an error keeps it too, so another day can still be picked.
    m_top->setVisible(!whole);
    if (m_dateText)
        m_dateText->setText(selectedDate());
}

void PastListPageState::showAlertDate() {
    // m_picker becomes null by itself when the closed picker is deleted. Until then a second tap
    // opens nothing.
    if (m_picker)
        return;
    const QDate initial = QDate::fromString(selectedDate(), kDateFormat);
    m_picker = new PastDatePicker(this, initial, today(),
                                  [self = QPointer<PastListPageState>(this)](const QDate& date) {
                                      // The picker is a child of the window and not of this page,
                                      // so it can outlive the page; the guard drops the pick in
                                      // that case.
                                      if (self)
                                          self->pickDate(date);
                                  });
}

QString PastListPageState::selectedDate() const {
    const Json* shown = m_list ? &m_list->cursor() : nullptr;
    // Before the first good page the cursor is not an object, and the day the page was created on
    // stands in.
    if (!shown || !shown->is_object())
        return m_startDate;
    // Relies on the loader in onCreate() having written "date" as a string; the same holds for
    // "last_ix" in cursor(). Change the keys or their types in both places.
    return QString::fromStdString(shown->value("date", std::string()));
}

QString PastListPageState::cursor() const {
    const Json* shown = m_list ? &m_list->cursor() : nullptr;
    if (!shown || !shown->is_object())
        return QString();
    return QString::fromStdString(shown->value("last_ix", std::string()));
}

void PastListPageState::pickDate(const QDate& date) {
    // Both members must be set before refreshWith(), since the loader may read them as soon as it
    // is called.
    m_picked = date.toString(kDateFormat);
    m_withOverlay = true;
    // The list shown stays under the overlay until the answer replaces it.
    QPointer<PastListPageState> self(this);
    // The answer may arrive after the page is gone, hence the guarded pointer in the callback.
    m_list->refreshWith([self](bool ok) {
        if (self && !ok)
            Utils::showText(Utils::txt(QStringLiteral("hqsbcs")));
    });
}
