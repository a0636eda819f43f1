/*
 * Covers a window with a shaded widget and centres a calendar on it. The constructor builds, sizes
 * and shows everything, so creating the object is enough to open it. Both calendar signals end in
 * pick(), which checks the day, closes the widget and then runs the callback. Closing also deletes
 * the object, so whoever keeps a pointer to it needs a guarded one.
 */
#include "past/past_date_picker.h"

#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QCalendarWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCharFormat>

using DesktopExtension::wi;

namespace {

constexpr QRgb kAccent = StyleTheme::red246Color;
constexpr QRgb kUnpickable = StyleTheme::gray204Color;

} // namespace

PastDatePicker::PastDatePicker(QWidget* context, const QDate& initial, const QDate& last,
                               std::function<void(const QDate&)> picked)
    : QWidget(context ? context->window() : nullptr), m_picked(std::move(picked)) {
    setAttribute(Qt::WA_DeleteOnClose);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setMinimumDate(firstDate());
    m_calendar->setMaximumDate(last);
    m_calendar->setSelectedDate(initial);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    QPalette palette = m_calendar->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, QColor::fromRgba(StyleTheme::black31Color));
    palette.setColor(QPalette::Highlight, QColor::fromRgba(kAccent));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    m_calendar->setPalette(palette);
    m_calendar->setAutoFillBackground(true);
    // The style sheet of the bar would otherwise leave the day grid to the style's own blue.
    m_calendar->setStyleSheet(
        QStringLiteral("#qt_calendar_navigationbar{background:%1;}"
                       "#qt_calendar_calendarview{selection-background-color:%1;"
                       "selection-color:white;}")
            .arg(QColor::fromRgba(kAccent).name()));
    // The grid greys only other months' days: the days after the last one, which cannot be
    // picked, are greyed here (the grid shows at most six weeks past it).
    QTextCharFormat unpickable;
    unpickable.setForeground(QColor::fromRgba(kUnpickable));
    // With `last` on the 1st of a 31-day month, this greys the 2nd up to the 12th of the next
    // month. An invalid `last` gives an invalid first day, and the loop does not run.
    for (QDate day = last.addDays(1); day.isValid() && day <= last.addDays(42);
         day = day.addDays(1))
        m_calendar->setDateTextFormat(day, unpickable);
    // Sized before the widget is shown, because resizeEvent() centres the calendar by its size and
    // does not run again when only the calendar changes.
    m_calendar->resize(wi(320), wi(280));
    connect(m_calendar, &QCalendarWidget::clicked, this, &PastDatePicker::pick);
    // Brings in days chosen with the Return key, which `clicked` does not report.
    connect(m_calendar, &QCalendarWidget::activated, this, &PastDatePicker::pick);
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    raise();
    show();
}

void PastDatePicker::pick(const QDate& date) {
    // pick() can also be called directly, past the calendar's own limits, so the range is checked
    // here too.
    if (!date.isValid() || date < m_calendar->minimumDate() || date > m_calendar->maximumDate())
        return;
    // Copied to a local because close() leads to the deletion of this object, and m_picked with
    // it. The callback runs after the picker has closed.
    auto picked = m_picked;
    close();
    if (picked)
        picked(date);
}

void PastDatePicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(StyleTheme::shade100Color));
}

void PastDatePicker::mouseReleaseEvent(QMouseEvent* event) {
    // A release the calendar leaves unhandled is passed up to this widget, so the position has to
    // be tested before closing.
    if (!m_calendar->geometry().contains(event->pos()))
        close();
}

void PastDatePicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // At a width of 800, a calendar 320 wide is placed at x = 240.
    m_calendar->move((width() - m_calendar->width()) / 2, (height() - m_calendar->height()) / 2);
}
