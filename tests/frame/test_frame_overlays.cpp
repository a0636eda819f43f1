/*
 * Exercises what stands over the application window: toasts, dialogs, sheets and busy overlays,
 * along with the placeholder widgets and the drawing of image assets. For each test init() builds
 * a new host window with a text field and a large button, installs it in the shared OverlayLayer
 * and gives the field the keyboard. The overlay tests then open things through the public helpers
 * and watch the layer's counts, the focus and the button's clicks. The layer is shared by all
 * tests, so cleanup() closes what is open and detaches the host before destroying it. Durations
 * are measured against the real clock.
 */
#include "overlays/alert_overlay.h"
#include "overlays/bottom_sheet.h"
#include "overlays/busy_request.h"
#include "overlays/dialog_overlay.h"
#include "overlays/dialogs.h"
#include "overlays/load_status.h"
#include "overlays/loading_overlay.h"
#include "overlays/local_png.h"
#include "overlays/overlay_layer.h"
#include "overlays/toast_box.h"
#include "overlays/toasts.h"
#include "shell/app_startup.h"
#include "text/text_table.h"
#include "util/utils_hooks.h"
#include "util/utils_links.h"
#include "widgets/pill_button.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// findChildren() searches the whole subtree, hidden labels included, so the result does not depend
// on how a widget nests its labels.
QStringList labelTexts(const QWidget* widget) {
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

} // namespace

class TestFrameOverlays : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyToastShowsTheUnknownMessage();
    void toastsStandTogether();
    void toastStaysItsTime();
    void toastLetsClicksThroughAndTakesNoFocus();
    void toastCutsAtOneHundredLines();

    void dialogKeys_data();
    void dialogKeys();
    void dialogPills();
    void dialogBlocksThePageAndGivesTheFocusBack();
    void dialogOpensAnimated();
    void everyPopUpGivesTheKeyboardBack();

    void busyOverlays();
    void busyHandleClosesOnlyItsOwn();
    void closeAllLoadingLeavesToastsAndDialogs();
    void closeAllOverlaysClosesEverything();

    void openUrlFailureIsAToast();
    void placeholders();
    void icons_data();
    void icons();
    void fitRect_data();
    void fitRect();
    void assetsAreDrawnFromCopiesAtTheirDrawnSize_data();
    void assetsAreDrawnFromCopiesAtTheirDrawnSize();
    void coveringAssetIsScaledForWhatShows();
    void assetCopiesStayWithinTheirBudget();
    void netErrorTap();

private:
    // Owns the window and, through Qt's parent links, the field and the button. The two raw
    // pointers below are valid from init() until cleanup() resets this one.
    std::unique_ptr<QWidget> m_host;
    QLineEdit* m_field = nullptr;
    QPushButton* m_button = nullptr;
    // Counts clicks that reached the page below the overlays; init() sets it back to 0.
    int m_buttonClicks = 0;
};

void TestFrameOverlays::initTestCase() {
    // Loaded once for all tests: expected texts are looked up with Utils::txt(), which knows no
    // key before this.
    QVERIFY(Utils::loadJSON());
}

void TestFrameOverlays::init() {
    m_host = std::make_unique<QWidget>();
    // The size is part of later expectations, such as the dialog width of 1138 - 800.
    m_host->resize(1138, 761);
    auto* layout = new QVBoxLayout(m_host.get());
    m_field = new QLineEdit;
    m_button = new QPushButton(QStringLiteral("below"));
    // Large enough to cover the middle of the window, where toasts and dialogs stand, so the tests
    // can tell whether a click there gets through.
    m_button->setMinimumSize(600, 400);
    m_buttonClicks = 0;
    connect(m_button, &QPushButton::clicked, this, [this] { ++m_buttonClicks; });
    layout->addWidget(m_field);
    layout->addWidget(m_button, 1);
    OverlayLayer::instance().install(m_host.get());
    m_host->show();
    m_host->activateWindow();
    // QApplication::focusWidget() reports a widget in the active window, so the focus checks need
    // the window active first.
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    m_field->setFocus();
}

void TestFrameOverlays::cleanup() {
    // The order matters: overlays are closed while their host still exists, the layer then lets go
    // of the host, and just after that is the host destroyed.
    OverlayLayer::instance().closeAll();
    OverlayLayer::instance().install(nullptr);
    m_host.reset();
    // Carries out pending deleteLater() calls now, so that no widget of this test lives on into
    // the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestFrameOverlays::emptyToastShowsTheUnknownMessage() {
    // An empty text is not shown as an empty box; the table's "wzxx" text takes its place.
    Utils::showText(QString());
    ToastBox* toast = OverlayLayer::instance().currentToast();
    QVERIFY(toast);
    QCOMPARE(toast->text(), Utils::txt(QStringLiteral("wzxx")));
    // No time was given, so the toast must go by itself after its default stay.
    QTRY_VERIFY_WITH_TIMEOUT(!OverlayLayer::instance().currentToast(), 2500);
}

void TestFrameOverlays::toastsStandTogether() {
    QStringList events;
    QElapsedTimer clock;
    clock.start();
    qint64 firstClosedAt = 0;
    // The first stays longest: the others neither wait for it nor make it wait.
    Utils::showText(QStringLiteral("first"), {.call =
                                                  [&] {
                                                      events << QStringLiteral("first closed");
                                                      firstClosedAt = clock.elapsed();
                                                  },
                                              .time = 2});
    Utils::showText(QStringLiteral("second"), {.call = [&] { events << "second closed"; }});
    Utils::showText(QStringLiteral("third"), {.call = [&] { events << "third closed"; }});
    // The list runs from oldest to newest, while currentToast() is the newest, here the third.
    const QList<ToastBox*> shown = OverlayLayer::instance().toasts();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(OverlayLayer::instance().currentToast()->text(), QStringLiteral("third"));
    for (int i = 0; i < shown.size(); ++i) {
        QVERIFY(shown.at(i)->isVisible());
        // One above the other, oldest on top, the column in the middle of the window.
        if (i > 0)
            QVERIFY(shown.at(i)->boxRect().top() > shown.at(i - 1)->boxRect().bottom());
    }
    // The middle of the column lies halfway between the top of the first box and the bottom of the
    // last. Two pixels of slack allow for rounding.
    const int middle = (shown.first()->boxRect().top() + shown.last()->boxRect().bottom()) / 2;
    QVERIFY(qAbs(middle - m_host->rect().center().y()) <= 2);

    // The two toasts with the default stay close in the order they were shown, while the first,
    // given 2 seconds, is still up.
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 2, 2500);
    QCOMPARE(events, (QStringList{"second closed", "third closed"}));
    // The toast left standing moves back to the middle.
    QCOMPARE(OverlayLayer::instance().toasts().size(), 1);
    // Polled, since the remaining box need not be in its new place by the time the second call has
    // arrived.
    QTRY_COMPARE(OverlayLayer::instance().currentToast()->boxRect().center().y(),
                 m_host->rect().center().y());
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 3, 2500);
    // The lower bound is the 2 seconds asked for; the upper one leaves room for opening, closing
    // and a slow machine.
    QVERIFY2(firstClosedAt >= 2000 && firstClosedAt < 3500,
             qPrintable(QString::number(firstClosedAt)));
    // Gives a stray second call the chance to arrive before the final count.
    QTest::qWait(50);
    QCOMPARE(events.size(), 3);
    QCOMPARE(OverlayLayer::instance().toastCount(), 0);
}

void TestFrameOverlays::toastStaysItsTime() {
    int closed = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 closedAt = 0;
    Utils::showText(QStringLiteral("three"), {.call =
                                                  [&] {
                                                      ++closed;
                                                      closedAt = clock.elapsed();
                                                  },
                                              .time = 3});
    QTRY_COMPARE_WITH_TIMEOUT(closed, 1, 8000);
    // The time is in seconds: 3 must keep the toast up for at least 3000 ms. The generous upper
    // bound tolerates a loaded machine.
    QVERIFY2(closedAt >= 3000 && closedAt < 6000, qPrintable(QString::number(closedAt)));
    QTest::qWait(100);
    QCOMPARE(closed, 1);
}

void TestFrameOverlays::toastLetsClicksThroughAndTakesNoFocus() {
    // Confirms the starting point, or the same check after the toast would prove nothing.
    QCOMPARE(QApplication::focusWidget(), m_field);
    Utils::showText(QStringLiteral("hello"));
    ToastBox* toast = OverlayLayer::instance().currentToast();
    QVERIFY(toast && toast->isVisible());
    QCOMPARE(QApplication::focusWidget(), m_field);
    QCOMPARE(toast->focusPolicy(), Qt::NoFocus);
    const QPoint centre = m_button->mapTo(m_host.get(), m_button->rect().center());
    // childAt() passes over widgets that are transparent to the mouse, so finding the button under
    // the toast shows that clicks go through. The simulated click below is delivered straight to
    // the button and could not show that by itself.
    QCOMPARE(m_host->childAt(centre), m_button);
    QTest::mouseClick(m_button, Qt::LeftButton);
    QCOMPARE(m_buttonClicks, 1);
    // The box stands in the middle of the window.
    QCOMPARE(toast->boxRect().center(), m_host->rect().center());
}

void TestFrameOverlays::toastCutsAtOneHundredLines() {
    QStringList lines;
    for (int i = 0; i < 150; ++i)
        lines << QStringLiteral("line %1").arg(i);
    Utils::showText(lines.join(u'\n'));
    const QStringList shown = OverlayLayer::instance().currentToast()->lines();
    // Of 150 lines, 0 to 149, the first 100 are kept, and the last one shown ends in an ellipsis
    // to mark the cut.
    QCOMPARE(shown.size(), 100);
    QCOMPARE(shown.first(), QStringLiteral("line 0"));
    QVERIFY(shown.last().endsWith(QChar(0x2026)));
}

void TestFrameOverlays::dialogKeys_data() {
    QTest::addColumn<bool>("withCancel");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("confirms");
    QTest::newRow("escape cancels") << true << int(Qt::Key_Escape) << true << false;
    QTest::newRow("enter confirms") << true << int(Qt::Key_Return) << true << true;
    QTest::newRow("keypad enter confirms") << true << int(Qt::Key_Enter) << true << true;
    QTest::newRow("enter without cancel") << false << int(Qt::Key_Return) << true << true;
    // Escape stands for the cancel pill. Without a cancel text there is nothing to cancel, so the
    // dialog stays open.
    QTest::newRow("escape without cancel pill") << false << int(Qt::Key_Escape) << false << false;
    QTest::newRow("other keys") << true << int(Qt::Key_A) << false << false;
}

void TestFrameOverlays::dialogKeys() {
    QFETCH(bool, withCancel);
    QFETCH(int, key);
    QFETCH(bool, closes);
    QFETCH(bool, confirms);
    int confirmed = 0;
    DialogOptions options;
    // The cancel text alone decides whether the dialog has a cancel pill.
    if (withCancel)
        options.cancelTxt = QStringLiteral("取消");
    options.confirm = [&] { ++confirmed; };
    Utils::showDialog([] { return Utils::dialogText(QStringLiteral("继续吗？")); }, options);
    DialogOverlay* dialog = OverlayLayer::instance().topDialog();
    QVERIFY(dialog);
    QCOMPARE(QApplication::focusWidget(), dialog);
    // The key goes to whatever holds the focus, which was just shown to be the dialog.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    // The count must drop as soon as the key is handled, with no wait for a closing animation.
    QCOMPARE(OverlayLayer::instance().dialogCount(), closes ? 0 : 1);
    QCOMPARE(confirmed, confirms ? 1 : 0);
    // The key must not leak into the page: "A" would otherwise show up in the field.
    QCOMPARE(m_field->text(), QString());
}

void TestFrameOverlays::dialogPills() {
    Utils::showDialog([] { return Utils::dialogText(QStringLiteral("内容")); });
    DialogOverlay* dialog = OverlayLayer::instance().topDialog();
    // With default options there is no cancel pill, and the confirm pill carries its standard
    // text.
    QVERIFY(!dialog->cancelPill());
    QCOMPARE(dialog->confirmPill()->text(), QStringLiteral("确定"));
    QVERIFY(labelTexts(dialog).contains(QStringLiteral("内容")));
    // Without a confirm action the pill only closes the dialog.
    QTest::mouseClick(dialog->confirmPill(), Qt::LeftButton);
    QCOMPARE(OverlayLayer::instance().dialogCount(), 0);

    int confirmed = 0;
    Utils::showDialog([] { return Utils::dialogText(QStringLiteral("内容")); },
                      {.cancelTxt = QStringLiteral("算了"),
                       .confirm = [&] { ++confirmed; },
                       .confirmTxt = QStringLiteral("好")});
    dialog = OverlayLayer::instance().topDialog();
    QCOMPARE(dialog->cancelPill()->text(), QStringLiteral("算了"));
    QCOMPARE(dialog->confirmPill()->text(), QStringLiteral("好"));
    // Cancelling closes the dialog without running the confirm action.
    QTest::mouseClick(dialog->cancelPill(), Qt::LeftButton);
    QCOMPARE(OverlayLayer::instance().dialogCount(), 0);
    QCOMPARE(confirmed, 0);

    // The returned function closes without confirming; several dialogs may stand at once.
    auto closeFirst = Utils::showDialog([] { return Utils::dialogText(QStringLiteral("1")); },
                                        {.confirm = [&] { ++confirmed; }});
    Utils::showDialog([] { return Utils::dialogText(QStringLiteral("2")); });
    QCOMPARE(OverlayLayer::instance().dialogCount(), 2);
    // Called twice on purpose: the second call must find its dialog gone and do nothing, rather
    // than close the other one.
    closeFirst();
    closeFirst();
    QCOMPARE(OverlayLayer::instance().dialogCount(), 1);
    QCOMPARE(confirmed, 0);
}

void TestFrameOverlays::dialogBlocksThePageAndGivesTheFocusBack() {
    Utils::showDialog([] { return Utils::dialogText(QStringLiteral("x")); },
                      {.cancelTxt = QStringLiteral("取消")});
    DialogOverlay* dialog = OverlayLayer::instance().topDialog();
    const QPoint centre = m_button->mapTo(m_host.get(), m_button->rect().center());
    // childAt() gives the topmost widget at the button's centre. It must be the dialog or
    // something inside it, since otherwise the page could still be clicked.
    QWidget* hit = m_host->childAt(centre);
    QVERIFY(hit == dialog || dialog->isAncestorOf(hit));
    // This point is on the backdrop, outside the box. Clicking there neither closes the dialog nor
    // reaches the page.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(OverlayLayer::instance().dialogCount(), 1);
    QCOMPARE(m_buttonClicks, 0);
    // The box leaves 800 units of the window's width free: 1138 - 800 = 338.
    QCOMPARE(dialog->box()->width(), 1138 - 800);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), m_field);
}

// Every pop-up that takes the keyboard gives it back, as it closes, to where it was when it
// opened, also when pop-ups stand one over another and close out of order; the first field of
// the window (where the toolkit's own order would hand it, its text selected) is left alone,
// and a key typed after goes where the keyboard was.
void TestFrameOverlays::everyPopUpGivesTheKeyboardBack() {
    // Gives the first field a text that typed() can watch: had it taken the keyboard with its text
    // selected, the next key would replace "title".
    m_field->setText(QStringLiteral("title"));
    // A second field holds the keyboard here, so giving the focus back correctly differs from
    // falling back to the first field.
    auto* body = new QLineEdit;
    m_host->layout()->addWidget(body);
    body->setFocus();
    QTRY_COMPARE(m_host->focusWidget(), body);
    // Opens a pop-up and then moves the focus into its edit. The focus held before open() is what
    // the pop-up has to restore.
    const auto alert = [this] {
        auto* content = new QWidget;
        auto* edit = new QLineEdit(content);
        auto* overlay = new AlertOverlay(content, QColor(0, 0, 0, 80), m_host.get());
        overlay->open();
        edit->setFocus();
        return std::pair{overlay, edit};
    };
    const auto typed = [this] {
        // The key is sent to the window, not to a widget, so Qt routes it to the current focus
        // widget as it would a real key press.
        QTest::keyClick(m_host->windowHandle(), Qt::Key_X);
        QCOMPARE(m_field->text(), QStringLiteral("title"));
        QVERIFY(!m_field->hasSelectedText());
    };

    // A pop-up of the window.
    auto [overlay, edit] = alert();
    QCOMPARE(m_host->focusWidget(), edit);
    overlay->close();
    QCOMPARE(m_host->focusWidget(), body);
    typed();
    QCOMPARE(body->text(), QStringLiteral("x"));

    // A sheet, and a dialog over it.
    auto* sheet = new BottomSheet(m_host.get(), {});
    auto* sheetEdit = new QLineEdit;
    (new QVBoxLayout(sheet->panel()))->addWidget(sheetEdit);
    sheet->open();
    sheetEdit->setFocus();
    // Now three places are stacked: the body field, the sheet's edit and the dialog. Closing from
    // the top must walk back through them one at a time.
    Utils::showDialog([] { return Utils::dialogText(QStringLiteral("x")); },
                      {.cancelTxt = QStringLiteral("取消")});
    QCOMPARE(m_host->focusWidget(), OverlayLayer::instance().topDialog());
    OverlayLayer::instance().topDialog()->cancel();
    QCOMPARE(m_host->focusWidget(), sheetEdit);
    sheet->close();
    QCOMPARE(m_host->focusWidget(), body);

    // Two pop-ups closed out of order: the one below first, then the one opened from it.
    [[maybe_unused]] auto [lower, lowerEdit] = alert();
    // This pop-up is opened while the keyboard is in the lower one's edit, so that edit is the
    // place it would return to.
    auto [upper, upperEdit] = alert();
    lower->close();
    // Closing the lower pop-up must not take the keyboard from the upper one, which is still in
    // use.
    QCOMPARE(m_host->focusWidget(), upperEdit);
    // A busy overlay that comes and goes meanwhile has to restore the upper edit too.
    const auto busy = OverlayLayer::instance().showLoading(new QWidget, QColor(0, 0, 0, 60));
    busy();
    QCOMPARE(m_host->focusWidget(), upperEdit);
    upper->close();
    // The upper pop-up's own return place went away with the lower one, so the focus must fall
    // back to where the lower one was opened from.
    QCOMPARE(m_host->focusWidget(), body);
    typed();
    // One "x" from each of the two typed() calls.
    QCOMPARE(body->text(), QStringLiteral("xx"));
}

void TestFrameOverlays::dialogOpensAnimated() {
    QElapsedTimer clock;
    clock.start();
    Utils::showDialog([] { return Utils::dialogText(QStringLiteral("x")); });
    DialogOverlay* dialog = OverlayLayer::instance().topDialog();
    // No event has been processed since the dialog was opened, so the animation must still be at
    // its start.
    QCOMPARE(dialog->progress(), 0.0);
    QTRY_VERIFY(dialog->progress() > 0.0);
    QTRY_COMPARE_WITH_TIMEOUT(dialog->progress(), 1.0, 3000);
    // Reaching 1.0 too early would mean a skipped animation. The 20 ms allow for coarse timers.
    QVERIFY(clock.elapsed() >= DialogOverlay::kOpenMs - 20);
}

void TestFrameOverlays::busyOverlays() {
    // The handle is kept in a variable because an overlay closes when the last copy of its handle
    // goes.
    const BusyView busy = Utils::startGif();
    QCOMPARE(OverlayLayer::instance().loadingCount(), 1);
    auto* gif = m_host->findChild<LoadingOverlay*>();
    QVERIFY(gif && gif->isVisible());
    QVERIFY(labelTexts(gif).contains(QStringLiteral("发布中")));
    QCOMPARE(gif->backdrop().alphaF(), 0.26f);
    QCOMPARE(QApplication::focusWidget(), gif);
    // A click on a busy overlay does not dismiss it; it waits for its handle or a close-all call.
    QTest::mouseClick(gif, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(OverlayLayer::instance().loadingCount(), 1);
    QTest::mouseClick(m_host.get(), Qt::LeftButton, {},
                      m_button->mapTo(m_host.get(), m_button->rect().center()));
    QCOMPARE(m_buttonClicks, 0);

    const BusyView own = LoadStatus::showSLoading(QStringLiteral("请稍候"));
    QCOMPARE(OverlayLayer::instance().loadingCount(), 2);
    own.close();
    // Closing twice must count once: the other overlay stays, so the count is 1 and not 0.
    own.close();
    QCOMPARE(OverlayLayer::instance().loadingCount(), 1);
    // Closes the remaining overlay although its handle `busy` still exists, and the keyboard
    // returns to the field.
    Utils::closeAllLoading();
    QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
    QCOMPARE(QApplication::focusWidget(), m_field);
}

void TestFrameOverlays::busyHandleClosesOnlyItsOwn() {
    auto& layer = OverlayLayer::instance();
    BusyView first = Utils::startGif(QStringLiteral("a"));
    auto* request = new BusyRequest(QStringLiteral("b"));
    Utils::showDialog([] { return Utils::dialogText(QStringLiteral("x")); });
    Utils::showText(QStringLiteral("t"));
    QCOMPARE(layer.loadingCount(), 2);
    // A copy shares the one overlay: the first copy gone closes nothing, the last one closes it.
    {
        const BusyView copy = first;
        // Replacing the original handle leaves `copy` as the sole owner, so the overlay is still
        // open. It closes at the end of this block and the count falls from 2 to 1.
        first = BusyView();
        QCOMPARE(layer.loadingCount(), 2);
        QVERIFY(copy.isOpen());
    }
    QCOMPARE(layer.loadingCount(), 1);
    // A closed overlay may remain a child of the host until its deferred deletion, so visibility
    // is checked: just the one labelled "b" may show.
    for (const LoadingOverlay* shown : m_host->findChildren<LoadingOverlay*>())
        QCOMPARE(shown->isVisible(), labelTexts(shown).contains(QStringLiteral("b")));
    const BusyView second = Utils::startGif(QStringLiteral("c"));
    // Finishing the request closes "b" and must leave "c", opened later, standing.
    request->finish();
    QCOMPARE(layer.loadingCount(), 1);
    second.close();
    second.close();
    QVERIFY(!second.isOpen());
    QCOMPARE(layer.loadingCount(), 0);
    // The dialog and the toast opened meanwhile stay.
    QCOMPARE(layer.dialogCount(), 1);
    QVERIFY(layer.currentToast());
    // An empty handle closes nothing.
    const BusyView other = Utils::startGif();
    // A default BusyView refers to no overlay, so closing it must not fall back on the newest or
    // sole one.
    BusyView().close();
    QCOMPARE(layer.loadingCount(), 1);
    Utils::closeAllOverlays();
}

void TestFrameOverlays::closeAllLoadingLeavesToastsAndDialogs() {
    const BusyView busy = Utils::startGif(QStringLiteral("加载中"));
    const BusyView second = Utils::startGif();
    const BusyView third = LoadStatus::showSLoading(QStringLiteral("请稍候"));
    Utils::showDialog([] { return Utils::dialogText(QStringLiteral("x")); });
    Utils::showText(QStringLiteral("done"));
    QCOMPARE(OverlayLayer::instance().loadingCount(), 3);
    Utils::closeAllLoading();
    // Runs the deferred deletions, so that the search below finds no closed overlay waiting to be
    // deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
    QVERIFY(m_host->findChildren<LoadingOverlay*>().isEmpty());
    QCOMPARE(OverlayLayer::instance().dialogCount(), 1);
    QVERIFY(OverlayLayer::instance().currentToast());
    // The dialog was opened after the busy overlays and still stands, so it keeps the keyboard
    // when they go.
    QCOMPARE(QApplication::focusWidget(), OverlayLayer::instance().topDialog());
}

void TestFrameOverlays::closeAllOverlaysClosesEverything() {
    QStringList closed;
    const BusyView busy = Utils::startGif();
    Utils::showDialog([] { return Utils::dialogText(QStringLiteral("x")); });
    Utils::showText(QStringLiteral("a"), {.call = [&] { closed << "a"; }});
    Utils::showText(QStringLiteral("b"), {.call = [&] { closed << "b"; }});
    // Toasts closed this way still run their calls, oldest first and before this returns, which is
    // what the list of "a" and "b" checks.
    Utils::closeAllOverlays();
    QCOMPARE(OverlayLayer::instance().loadingCount(), 0);
    QCOMPARE(OverlayLayer::instance().dialogCount(), 0);
    QVERIFY(!OverlayLayer::instance().currentToast());
    QCOMPARE(OverlayLayer::instance().toastCount(), 0);
    // Whoever waits for a toast to close still gets on.
    QCOMPARE(closed, (QStringList{"a", "b"}));
    // Time for a timer that was left running to fire; the calls must not come a second time.
    QTest::qWait(1500);
    QCOMPARE(closed.size(), 2);
    // A toast shown after the closing shows as usual.
    Utils::showText(QStringLiteral("c"));
    QCOMPARE(OverlayLayer::instance().currentToast()->text(), QStringLiteral("c"));
}

void TestFrameOverlays::openUrlFailureIsAToast() {
    QList<QUrl> opened;
    // Replaces the real opening of links, so no browser starts and the accepted addresses can be
    // inspected. Returning true reports success.
    Utils::hooks().openExternal = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    // A local file, a script and an address without a scheme are each refused with the "wzcw"
    // toast. The list of opened addresses must stay empty, which shows that they are stopped
    // before the hook.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "relative/page"}) {
        Utils::openURL(QString::fromLatin1(refused));
        QVERIFY(OverlayLayer::instance().currentToast());
        QCOMPARE(OverlayLayer::instance().currentToast()->text(),
                 Utils::txt(QStringLiteral("wzcw")));
        Utils::closeAllOverlays();
    }
    QVERIFY(opened.isEmpty());
    Utils::openURL(QStringLiteral("https://example.org/a?b=1"));
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/a?b=1"))});
    QVERIFY(!OverlayLayer::instance().currentToast());
    // The hook refers to the local list `opened`, so it must be removed before this function
    // returns.
    Utils::resetHooks();
}

void TestFrameOverlays::placeholders() {
    // With the flag false the result is still a widget, so a caller can put it in a layout, but it
    // has no children and its text is ignored.
    std::unique_ptr<QWidget> hidden(LoadStatus::showLoading(false, QStringLiteral("x")));
    QVERIFY(hidden->children().isEmpty());
    std::unique_ptr<QWidget> loading(LoadStatus::showLoading(true));
    QCOMPARE(labelTexts(loading.get()), QStringList{Utils::txt(QStringLiteral("zzjzsh"))});
    std::unique_ptr<QWidget> empty(LoadStatus::noData());
    QCOMPARE(labelTexts(empty.get()), QStringList{Utils::txt(QStringLiteral("zwsj"))});
    // An empty text passed explicitly is shown as empty, while leaving the argument out gives the
    // default text.
    std::unique_ptr<QWidget> emptyText(LoadStatus::noData(QString()));
    QCOMPARE(labelTexts(emptyText.get()), QStringList{QString()});
    std::unique_ptr<QWidget> error(LoadStatus::netErrorWork());
    QCOMPARE(labelTexts(error.get()), QStringList{Utils::txt(QStringLiteral("zzsb"))});
}

void TestFrameOverlays::icons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("designSize");
    // Sizes are in design units. The files hold three times as many pixels: 17 x 17 here stands
    // for a 51 x 51 image.
    QTest::newRow("back arrow") << "ov_nav_back" << QSize(17, 17);
    QTest::newRow("no data") << "ov_nodata" << QSize(285, 169);
    QTest::newRow("no network") << "ov_no_network" << QSize(291, 156);
}

void TestFrameOverlays::icons() {
    QFETCH(QString, name);
    QFETCH(QSize, designSize);
    QCOMPARE(LocalPNG::assetPath(name), QStringLiteral(":/assets/images/") + name + ".png");
    const QImage image = LocalPNG::image(name);
    QVERIFY2(!image.isNull(), qPrintable(name));
    // Drawn at three times the design size, so that they stay sharp when the window grows.
    QCOMPARE(image.size(), designSize * 3);
    QVERIFY(image.hasAlphaChannel());
    // An unknown name gives a null image, which callers can test for.
    QVERIFY(LocalPNG::image(QStringLiteral("ov_missing")).isNull());
}

void TestFrameOverlays::fitRect_data() {
    QTest::addColumn<int>("fit");
    QTest::addColumn<QRectF>("expected");
    // A 200 x 100 picture in a 100 x 100 box.
    QTest::newRow("fill") << int(BoxFit::Fill) << QRectF(0, 0, 100, 100);
    // The smaller ratio counts: min(100/200, 100/100) = 0.5 gives 100 x 50, and centring puts its
    // top at (100 - 50) / 2 = 25.
    QTest::newRow("contain") << int(BoxFit::Contain) << QRectF(0, 25, 100, 50);
    // The larger ratio counts: 1.0 keeps 200 x 100, and centring puts the left edge at (100 - 200)
    // / 2 = -50. The overhang stays in the rectangle and is not cut off.
    QTest::newRow("cover") << int(BoxFit::Cover) << QRectF(-50, 0, 200, 100);
    QTest::newRow("fit width") << int(BoxFit::FitWidth) << QRectF(0, 25, 100, 50);
    QTest::newRow("fit height") << int(BoxFit::FitHeight) << QRectF(-50, 0, 200, 100);
    QTest::newRow("none") << int(BoxFit::None) << QRectF(-50, 0, 200, 100);
    // Acts like "contain" here because the picture is larger than the box; "none" keeps its own
    // size.
    QTest::newRow("scale down") << int(BoxFit::ScaleDown) << QRectF(0, 25, 100, 50);
}

void TestFrameOverlays::fitRect() {
    QFETCH(int, fit);
    QFETCH(QRectF, expected);
    QCOMPARE(LocalPNG::fitRect(QSizeF(200, 100), QRectF(0, 0, 100, 100), BoxFit(fit)), expected);
}

void TestFrameOverlays::assetsAreDrawnFromCopiesAtTheirDrawnSize_data() {
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("kept");
    // "ov_nodata" is 855 x 507 pixels, drawn into 285 x 169 units.
    QTest::newRow("design size") << 1.0 << 1.0 << QSize(285, 169);
    QTest::newRow("device pixel ratio 2") << 2.0 << 1.0 << QSize(570, 338);
    // Half of 285 x 169 is 142.5 x 84.5, rounded up to 143 x 85 so that the copy covers the box.
    QTest::newRow("painter scaled down") << 1.0 << 0.5 << QSize(143, 85);
    // Ratio 2 times scale 3 asks for 1710 x 1014 pixels, more than the asset has, so the copy
    // stops at 855 x 507.
    QTest::newRow("never above its own size") << 2.0 << 3.0 << QSize(855, 507);
}

void TestFrameOverlays::assetsAreDrawnFromCopiesAtTheirDrawnSize() {
    QFETCH(double, ratio);
    QFETCH(double, scale);
    QFETCH(QSize, kept);
    // The kept copies are shared between tests. Starting from none lets keptBytes() stand for this
    // drawing alone.
    LocalPNG::clearKept();
    const QString name = QStringLiteral("ov_nodata");
    QCOMPARE(LocalPNG::sourceSize(name), QSize(855, 507));
    // Device pixels for a 300 x 200 area, large enough for the scaled picture: ratio 2 with scale
    // 3 gives 1800 x 1200. A scale below 1 does not shrink the canvas.
    const QSize device = (QSizeF(300, 200) * ratio * std::max(1.0, scale)).toSize();
    QImage canvas(device, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    LocalPNG::draw(painter, QRectF(0, 0, 285, 169), name);
    // The expected size is width times height times 4 bytes per pixel: 285 x 169 x 4 = 192660 for
    // the first row.
    painter.end();
    // One copy, at the device pixels the box covers: not the whole asset, decoded at three
    // times the design size and kept for the run.
    QCOMPARE(LocalPNG::keptBytes(), qint64(kept.width()) * kept.height() * 4);
    // Drawn as sharp as a smooth scale of the whole asset to those pixels.
    if (scale == 1.0) {
        // The reference has no pixel ratio set. pixelColor() addresses device pixels in both
        // images, so the same x and y mean the same spot.
        QImage reference(device, QImage::Format_ARGB32_Premultiplied);
        reference.fill(Qt::white);
        QPainter ref(&reference);
        ref.drawImage(QPoint(0, 0), LocalPNG::image(name).scaled(kept, Qt::IgnoreAspectRatio,
                                                                 Qt::SmoothTransformation));
        ref.end();
        int worst = 0;
        for (int y = 0; y < kept.height(); ++y)
            for (int x = 0; x < kept.width(); ++x) {
                const QColor a = canvas.pixelColor(x, y);
                const QColor b = reference.pixelColor(x, y);
                // Keeps the largest difference in a single colour channel; up to 2 of 255 is put
                // down to rounding.
                worst = std::max({worst, std::abs(a.red() - b.red()),
                                  std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
            }
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    }
    // A second paint uses the copy.
    QImage again(device, QImage::Format_ARGB32_Premultiplied);
    again.setDevicePixelRatio(ratio);
    QPainter second(&again);
    second.scale(scale, scale);
    // Drawn with the same size, scale and ratio as before. Another copy would raise the kept bytes
    // above the figure already checked.
    LocalPNG::draw(second, QRectF(0, 0, 285, 169), name);
    second.end();
    QCOMPARE(LocalPNG::keptBytes(), qint64(kept.width()) * kept.height() * 4);
}

void TestFrameOverlays::coveringAssetIsScaledForWhatShows() {
    LocalPNG::clearKept();
    // A 1125 x 2001 background covering a 1138 x 761 window reaches 2024 units down: only what
    // the window shows of it is scaled and kept.
    const QString name = QStringLiteral("ov_mine_login_bg");
    QCOMPARE(LocalPNG::sourceSize(name), QSize(1125, 2001));
    LocalPNG widget(name, 1138, 761, BoxFit::Cover);
    const QImage shot = widget.grab().toImage();
    QCOMPARE(shot.size(), QSize(1138, 761));
    const qint64 kept = LocalPNG::keptBytes();
    // The bound is 1140 x 800 x 4 = 3648000 bytes, a little above the visible area. The whole
    // picture at its own size would take 1125 x 2001 x 4 = 9004500.
    QVERIFY2(kept > 0 && kept <= qint64(1140) * 800 * 4, qPrintable(QString::number(kept)));
    // The middle of the picture is in the middle of the window, as the whole one would be.
    const QImage whole = LocalPNG::image(name);
    const QColor expected = whole.pixelColor(whole.width() / 2, whole.height() / 2);
    // The window's centre pixel. Scaling blends neighbouring pixels, so each channel may differ by
    // up to 8.
    const QColor got = shot.pixelColor(569, 380);
    QVERIFY2(std::abs(expected.red() - got.red()) <= 8 &&
                 std::abs(expected.green() - got.green()) <= 8 &&
                 std::abs(expected.blue() - got.blue()) <= 8,
             qPrintable(expected.name() + QStringLiteral(" / ") + got.name()));
}

void TestFrameOverlays::assetCopiesStayWithinTheirBudget() {
    LocalPNG::clearKept();
    QImage canvas(1200, 1200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    // Every size a resize goes through; the last copies take more than 3 MB each.
    for (int width = 400; width <= 700; width += 25)
        LocalPNG::draw(painter, QRectF(0, 0, width, width * 2001.0 / 1125),
                       QStringLiteral("ov_mine_login_bg"));
    painter.end();
    QVERIFY2(LocalPNG::keptBytes() <= LocalPNG::kKeptBudget,
             qPrintable(QString::number(LocalPNG::keptBytes())));
    // Keeping nothing would meet the budget too, so at least one copy must remain.
    QVERIFY(LocalPNG::keptBytes() > 0);
}

void TestFrameOverlays::netErrorTap() {
    int taps = 0;
    QWidget* error = LoadStatus::netErrorWork([&] { ++taps; }, QStringLiteral("重试"));
    // Made without a tap action, to check that a click on it does nothing.
    QWidget* silent = LoadStatus::netErrorWork();
    // Adding the widgets to the layout makes them children of the host, which deletes them in
    // cleanup().
    m_host->layout()->addWidget(error);
    m_host->layout()->addWidget(silent);
    QTRY_VERIFY(error->isVisible());
    // A point near the corner, away from picture and text: the whole area takes the tap.
    QTest::mouseClick(error, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(taps, 1);
    QTest::mouseClick(silent, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(taps, 1);
}

// Widgets need a full QApplication, which this macro creates before running the slots.
QTEST_MAIN(TestFrameOverlays)
#include "test_frame_overlays.moc"
