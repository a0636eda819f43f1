// The withdrawal page and the withdrawal accounts against the stand-in: the modes of the rule,
// the amount field and its figures, the account handed over on the bus, the checks and the order;
// the accounts listed, added, removed by a mouse drag and chosen, the choice following the
// account's id.
#include "api/user_api.h"
#include "mine/mine_agen_to_cash_page.h"
#include "mine/mine_bank_card_widget.h"
#include "mine/mine_bankcard_list_page.h"
#include "mine/mine_swipe_row.h"
#include "mine_test_support.h"
#include "overlays/dialog_overlay.h"
#include "page/split_view.h"
#include "store/util_eventbus.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

class TestMineCashPages : public QObject {
    Q_OBJECT

    MineTest::Fixture f;
    QPointer<SplitView> m_split;

    template <class State, class Page> State* open(Page* page) {
        if (!m_split) {
            m_split = new SplitView;
            f.show(m_split);
            m_split->setMainPage(new QWidget);
            m_split->setSecondary(new QWidget);
        }
        QPointer<Page> guard(page);
        m_split->push(page);
        if (!QTest::qWaitFor([&] { return guard && guard->state() != nullptr; }, 5000))
            return nullptr;
        return static_cast<State*>(page->state());
    }
    MineAgenToCashPageState* openCash(const QString& mode) {
        auto* state = open<MineAgenToCashPageState>(new MineAgenToCashPage(mode));
        if (state &&
            !QTest::qWaitFor([state] { return !state->isLoading() || state->ruleError(); }, 20000))
            return nullptr;
        return state;
    }
    MineBankcardListPageState* openAccounts() {
        auto* state = open<MineBankcardListPageState>(new MineBankcardListPage);
        if (state && !QTest::qWaitFor([state] { return !state->isLoading(); }, 20000))
            return nullptr;
        return state;
    }
    void loadUser(const char* username) {
        QVERIFY(!f.logIn(username).isEmpty());
        bool loaded = false;
        reqUserInfo(this, [&](auto) { loaded = true; });
        QTRY_VERIFY_WITH_TIMEOUT(loaded, 20000);
    }
    static void type(QLineEdit* field, const QString& text) {
        field->clear();
        field->insert(text);
    }
    static QString txt(const char* key) { return Utils::txt(QString::fromLatin1(key)); }
    /// The parameters of the last request of `path`.
    Json lastParams(const char* path) {
        const auto entries = f.requests(path);
        return entries.empty() ? Json() : entries.back().value("params", Json());
    }
    /// Drags `row` leftwards by `dx` pixels with the left button held, as a mouse does.
    static void drag(MineSwipeRow* row, int dx) {
        const QPoint start(row->width() * 3 / 4, row->height() / 2);
        QTest::mousePress(row, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = start + QPoint(dx * step / 4, 0);
            QMouseEvent move(QEvent::MouseMove, at, row->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(row, &move);
        }
        QTest::mouseRelease(row, Qt::LeftButton, {}, start + QPoint(dx, 0));
    }
    /// Adds a bank card through the dialog and waits for the list to show it.
    void addCard(MineBankcardListPageState* state, const QString& number, const QString& name) {
        const int before = int(state->accounts().size());
        state->showAddBankCardView();
        QVERIFY(state->dialogField(0));
        state->setAccountType(MineBankcardListPageState::kBankCard);
        type(state->dialogField(0), number);
        type(state->dialogField(1), name);
        state->addBankCard();
        QTRY_COMPARE_WITH_TIMEOUT(int(state->accounts().size()), before + 1, 20000);
        QVERIFY(!state->addDialog());
        QTRY_COMPARE(int(state->rows().size()), before + 1);
    }

private slots:
    void initTestCase() { QVERIFY(f.start(1)); }
    void init() { f.resetAll(); }
    void cleanup() {
        f.clearWindow();
        OverlayLayer::instance().closeAll();
    }
    void cleanupTestCase() { f.stop(); }

    // The mode picks the keys of the rule reply, the source of the order and the button; any
    // mode but "0" works as royalties and is sent unchanged.
    void modes_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("button");
        QTest::newRow("community") << "0"
                                   << "4200" << txt("fqtz");
        QTest::newRow("royalties") << "1"
                                   << "12600" << txt("qrtx");
        QTest::newRow("another mode") << "7"
                                      << "12600" << txt("qrtx");
    }
    void modes() {
        QFETCH(QString, mode);
        QFETCH(QString, balance);
        QFETCH(QString, button);
        loadUser("chen_mo");
        MineAgenToCashPageState* state = openCash(mode);
        QVERIFY(state);
        QVERIFY(!state->ruleError());
        QCOMPARE(lastParams("/api/withdraw/index").value("from_log", std::string()),
                 mode.toStdString());
        QCOMPARE(state->balanceLine(), txt("ye") + ": " + balance + txt("yu"));
        QCOMPARE(state->submitText(), button);
        QCOMPARE(state->title(), txt("sytx"));
        QTRY_VERIFY_WITH_TIMEOUT(state->findChild<QWidget*>("cashRecordsLink"), 5000);
    }

    // The field keeps 8 digits; each change works out the fee by the mode's formula; a text that
    // is not a positive integer, or a formula that gives no number, keeps the figures.
    void figures() {
        loadUser("chen_mo");
        // Mode 2 of the stand-in's rules is "$amount*0.07".
        MineAgenToCashPageState* state = openCash("2");
        QVERIFY(state);
        QCOMPARE(state->formula(), QStringLiteral("$amount*0.07"));
        type(state->amountField(), QStringLiteral("100"));
        QCOMPARE(state->feeFigure(), 8);
        QCOMPARE(state->amountFigure(), 100);
        QCOMPARE(state->figuresLine(),
                 txt("xhj") + txt("kc") + "8 " + txt("dzhj") + ": 100" + txt("yu"));
        type(state->amountField(), QStringLiteral("1234a56789"));
        QCOMPARE(state->amountField()->text(), QStringLiteral("12345678"));
        QCOMPARE(state->amountField()->cursorPosition(), 8);
        QCOMPARE(state->amountFigure(), 12345678);
        QCOMPARE(state->feeFigure(), 864198);
        type(state->amountField(), QString());
        QCOMPARE(state->amountFigure(), 12345678);
        type(state->amountField(), QStringLiteral("0"));
        QCOMPARE(state->amountFigure(), 12345678);
        QCOMPARE(state->feeFigure(), 864198);

        // Mode 12 is "$amount/0": the amount follows the field, the fee stays.
        MineAgenToCashPageState* zero = openCash("12");
        QVERIFY(zero);
        type(zero->amountField(), QStringLiteral("75"));
        QCOMPARE(zero->amountFigure(), 75);
        QCOMPARE(zero->feeFigure(), 0);
    }

    // The default account is preset; a plain-map event from the accounts page replaces it;
    // an event object of the same name and other events change nothing.
    void accountOnTheBus() {
        loadUser("chen_mo");
        MineAgenToCashPageState* state = openCash("0");
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->account().is_object(), 20000);
        QCOMPARE(state->accountLine(), QStringLiteral("招商银行 6225 8801 2345 6789 "));
        const Json other = {{"id", 77}, {"bank", "USDT"}, {"card", "TXabcdefgh"}};
        UtilEventbus::instance().fire(EventbusClass(QStringLiteral("cash_choose_bankcard"), other));
        UtilEventbus::instance().firePlain(Json{{"name", "login"}, {"item", other}});
        QTest::qWait(50);
        QCOMPARE(state->accountLine(), QStringLiteral("招商银行 6225 8801 2345 6789 "));
        UtilEventbus::instance().firePlain(Json{{"name", "cash_choose_bankcard"}, {"item", other}});
        QTRY_COMPARE(state->accountLine(), QStringLiteral("USDT TXab cdef gh"));
        QCOMPARE(state->findChild<QLabel*>("cashAccount")->text(), state->accountLine());
    }

    // An account the user chose before the preset's late reply stays chosen.
    void latePresetKeepsTheUsersChoice() {
        loadUser("chen_mo");
        f.server->faults().set("/api/user/list_bankcard", Fault::delay(1500));
        MineAgenToCashPageState* state = openCash("0");
        QVERIFY(state);
        const Json chosen = {{"id", 77}, {"bank", "USDT"}, {"card", "TXabcdefgh"}};
        UtilEventbus::instance().firePlain(
            Json{{"name", "cash_choose_bankcard"}, {"item", chosen}});
        QTRY_COMPARE(state->accountLine(), QStringLiteral("USDT TXab cdef gh"));
        QTRY_COMPARE_WITH_TIMEOUT(f.requests("/api/user/list_bankcard").size(), size_t(1), 20000);
        QTest::qWait(200);
        QCOMPARE(state->accountLine(), QStringLiteral("USDT TXab cdef gh"));
        QCOMPARE(state->findChild<QLabel*>("cashAccount")->text(), state->accountLine());
    }

    // Without a positive whole amount or without an account nothing is sent.
    void submitChecks_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("toast");
        QTest::newRow("empty field") << "chen_mo"
                                     << "" << txt("srje");
        QTest::newRow("amount 0") << "chen_mo"
                                  << "000" << txt("srje");
        QTest::newRow("no account") << "lin_xiaoyu"
                                    << "200" << txt("xzc");
    }
    void submitChecks() {
        QFETCH(QString, user);
        QFETCH(QString, amount);
        QFETCH(QString, toast);
        loadUser(user.toLatin1().constData());
        MineAgenToCashPageState* state = openCash("0");
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(!f.requests("/api/user/list_bankcard").empty(), 20000);
        QTest::qWait(100);
        type(state->amountField(), amount);
        state->askWithdraw();
        QCOMPARE(ShellTest::Fixture::toastText(), toast);
        QCOMPARE(OverlayLayer::instance().dialogCount(), 0);
        QVERIFY(f.requests("/api/order/withdraw").empty());
    }

    // The confirm dialog names the account; the order carries its id, the amount and the
    // source; a refusal keeps the form, an acceptance shows the server's message.
    void withdraw() {
        loadUser("chen_mo");
        MineAgenToCashPageState* state = openCash("1");
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->account().is_object(), 20000);
        const Json cardId = state->account()["id"];
        type(state->amountField(), QStringLiteral("99999999"));
        state->askWithdraw();
        QCOMPARE(OverlayLayer::instance().dialogCount(), 1);
        OverlayLayer::instance().topDialog()->confirm();
        QTRY_COMPARE_WITH_TIMEOUT(ShellTest::Fixture::toastText(), QStringLiteral("可提现余额不足"),
                                  20000);
        QVERIFY(!state->isDone());
        QCOMPARE(state->amountField()->text(), QStringLiteral("99999999"));

        type(state->amountField(), QStringLiteral("300"));
        state->askWithdraw();
        auto* text = OverlayLayer::instance().topDialog()->findChild<QLabel*>("cashConfirmText");
        QVERIFY(text);
        QCOMPARE(text->text(), txt("sftxd") + "\n" + state->accountLine());
        OverlayLayer::instance().topDialog()->confirm();
        QTRY_VERIFY_WITH_TIMEOUT(state->isDone(), 20000);
        const Json sent = lastParams("/api/order/withdraw");
        QCOMPARE(sent["card_id"], cardId);
        QCOMPARE(sent["amount"], Json(300));
        QCOMPARE(sent["withdraw_from"], Json(3));
        QCOMPARE(state->doneMessage(), QStringLiteral("提现申请已提交，预计 1 至 3 个工作日到账"));
    }

    // A failed rule shows the error placeholder without the records link; its retry loads the
    // form.
    void ruleFailure() {
        loadUser("chen_mo");
        f.server->faults().set("/api/withdraw/index", Fault::of(Fault::Kind::BadGateway));
        MineAgenToCashPageState* state = openCash("0");
        QVERIFY(state);
        QVERIFY(state->ruleError());
        QVERIFY(!state->findChild<QWidget*>("cashRecordsLink"));
        f.server->faults().clearAll();
        ShellTest::tap(state->errorView());
        QTRY_VERIFY_WITH_TIMEOUT(!state->isLoading(), 20000);
        QVERIFY(!state->ruleError());
        QTRY_VERIFY_WITH_TIMEOUT(state->findChild<QWidget*>("cashRecordsLink"), 5000);
    }

    // The list as the server orders it; choosing marks the card and shows the confirm button,
    // which hands the account over as a plain map and closes the page.
    void chooseAccount() {
        loadUser("chen_mo");
        MineBankcardListPageState* state = openAccounts();
        QVERIFY(state);
        QCOMPARE(int(state->accounts().size()), 2);
        QCOMPARE(state->title(), txt("tx"));
        QVERIFY(!state->confirmButton());
        QTRY_COMPARE(state->rows().size(), 2);
        auto cardOf = [state](int i) {
            return state->rows().at(i)->findChild<MineBankCardWidget*>();
        };
        QCOMPARE(cardOf(0)->holderLine(), QStringLiteral("TRC20|TRC20"));
        QCOMPARE(MineBankCardWidget::backgroundOf(3), QStringLiteral("ov_bcr_bg"));
        ShellTest::tap(state->rows().at(1));
        QTRY_VERIFY(state->confirmButton());
        QCOMPARE(state->selectedPosition(), 1);
        QTRY_VERIFY(cardOf(1)->isSelected());
        ShellTest::tap(state->rows().at(1));
        QTest::qWait(20);
        QCOMPARE(state->selectedPosition(), 1);

        QList<Json> heard;
        auto sub = UtilEventbus::instance().onAny(this, [&](const BusEvent& e) {
            if (!e.typed)
                heard << e.map;
        });
        QPointer<MineBankcardListPageState> guard(state);
        static_cast<QAbstractButton*>(state->confirmButton())->click();
        QTRY_COMPARE(heard.size(), 1);
        QCOMPARE(heard[0]["name"], Json("cash_choose_bankcard"));
        QCOMPARE(heard[0]["item"]["card"], Json("6225880123456789"));
        QTRY_VERIFY(!guard);
    }

    // The add dialog: the hints of each type, the fields kept across a type change, the check
    // for empty fields, the fixed network of USDT.
    void addDialog() {
        loadUser("zhao_ran");
        MineBankcardListPageState* state = openAccounts();
        QVERIFY(state);
        QCOMPARE(int(state->accounts().size()), 0);
        QTRY_VERIFY(state->findChild<QWidget*>("bankcardAddNew")->isVisible());
        state->showAddBankCardView();
        QCOMPARE(state->dialogField(0)->placeholderText(), txt("srkh"));
        // Keys that are not digits do not reach the card number.
        QTest::keyClicks(state->dialogField(0), QStringLiteral("6222 02x1"));
        QCOMPARE(state->fieldText(0), QStringLiteral("6222021"));
        state->addBankCard();
        QCOMPARE(ShellTest::Fixture::toastText(), txt("qsrxx"));
        QTest::qWait(50);
        QVERIFY(f.requests("/api/user/add_bankcard").empty());
        QVERIFY(state->addDialog());

        state->setAccountType(MineBankcardListPageState::kUsdt);
        QCOMPARE(state->dialogField(0)->placeholderText(), txt("srusdt"));
        QCOMPARE(state->dialogField(1)->placeholderText(), txt("srtbwl"));
        QVERIFY(!state->dialogField(1)->isEnabled());
        QCOMPARE(state->dialogField(0)->text(), QStringLiteral("6222021"));
        const QString address = QStringLiteral("TQn9Y2khEsLJW1ChVWFMSMeRDow5KcbLSE");
        type(state->dialogField(0), address);
        state->addBankCard();
        QTRY_COMPARE_WITH_TIMEOUT(int(state->accounts().size()), 1, 20000);
        const Json sent = lastParams("/api/user/add_bankcard");
        QCOMPARE(sent["card"], Json(address.toStdString()));
        QCOMPARE(sent["name"], Json("TRC20"));
        QCOMPARE(sent["type"], Json(1));
        QVERIFY(!state->addDialog());
        QCOMPARE(state->fieldText(0), QString());
    }

    // A mouse drag leftwards reveals the delete pane; a short one springs back; the delete asks
    // first and removes the account the pane belongs to, and a removed selection is cleared.
    void swipeToRemove() {
        loadUser("zhao_ran");
        MineBankcardListPageState* state = openAccounts();
        QVERIFY(state);
        addCard(state, QStringLiteral("6222020200001111"), QStringLiteral("赵然"));
        MineSwipeRow* row = state->rows().value(0);
        QVERIFY(row);
        drag(row, -row->width() / 8);
        QVERIFY(!row->isOpen());
        QCOMPARE(row->revealed(), 0);
        drag(row, -row->width() * 3 / 8);
        QVERIFY(row->isOpen());
        QCOMPARE(row->revealed(), row->paneWidth());
        QVERIFY(row->actionButton()->isVisible());
        QCOMPARE(state->selectedPosition(), -1);

        state->choose(0);
        QTRY_VERIFY(state->confirmButton());
        row = state->rows().value(0);
        drag(row, -row->width() / 2);
        QVERIFY(row->isOpen());
        const int before = int(state->accounts().size());
        const Json id = state->accounts()[0]["id"];
        row->actionButton()->click();
        QVERIFY(!row->isOpen());
        QCOMPARE(OverlayLayer::instance().dialogCount(), 1);
        OverlayLayer::instance().topDialog()->confirm();
        QTRY_COMPARE_WITH_TIMEOUT(int(state->accounts().size()), before - 1, 20000);
        QCOMPARE(lastParams("/api/user/del_bankcard")["id"], id);
        QCOMPARE(state->selectedPosition(), -1);
        QVERIFY(!state->confirmButton());
    }

    // The choice follows the account, not its place: an account added above it leaves it
    // chosen, and the withdrawal then carries its id.
    void choiceFollowsTheAccount() {
        loadUser("zhao_ran");
        MineAgenToCashPageState* cash = openCash("0");
        QVERIFY(cash);
        MineBankcardListPageState* state = openAccounts();
        QVERIFY(state);
        addCard(state, QStringLiteral("6222020200002222"), QStringLiteral("赵然"));
        const Json chosen = state->accounts()[0]["id"];
        state->choose(0);
        addCard(state, QStringLiteral("6222020200003333"), QStringLiteral("赵然"));
        QCOMPARE(state->accounts()[1]["id"], chosen);
        QCOMPARE(state->selectedPosition(), 1);
        QTRY_VERIFY(state->confirmButton());
        state->confirmChoice();
        QTRY_VERIFY(cash->account().is_object() && cash->account()["id"] == chosen);
        type(cash->amountField(), QStringLiteral("200"));
        cash->askWithdraw();
        OverlayLayer::instance().topDialog()->confirm();
        QTRY_COMPARE_WITH_TIMEOUT(int(f.requests("/api/order/withdraw").size()), 1, 20000);
        QCOMPARE(lastParams("/api/order/withdraw")["card_id"], chosen);
    }
};

QTEST_MAIN(TestMineCashPages)
#include "test_mine_cash_pages.moc"
