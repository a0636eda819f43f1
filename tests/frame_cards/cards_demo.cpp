// A window of article and post cards over the stand-in's demo content, for looking at the cards
// (and for screenshots under Xvfb). Not part of the program.
// Usage: cards_demo [articles|posts|sheet] [window height] [--slow MS] [--grab FILE --after MS]
//   --slow MS: the pictures of the posts are served MS late, so their placeholders show.
//   --grab FILE: after --after MS (default 1500) the window is saved to FILE and the demo ends.
#include "cards/utils_cards.h"
#include "cards/utils_subscript.h"
#include "cards/utils_views.h"
#include "core/demo_content.h"
#include "core/standin_server.h"
#include "global/app_global.h"
#include "store/base_store.h"
#include "store/kv_box.h"
#include "text/text_table.h"
#include "theme/screen_scaler.h"
#include "theme/style_theme.h"
#include "util/worker_pool.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Plain text format keeps QLabel from reading a title as rich text. The label belongs to the
// parent.
QLabel* sectionTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    StyleTheme::font_black_31_16_bold->applyTo(label);
    label->setContentsMargins(15, 14, 15, 8);
    return label;
}

// Builds a list view and lets the caller choose the cards: make receives the new view and returns
// a pointer to an object whose attach() takes the model. That way post cards and both news card
// styles share the same frame and background. The parent owns the view.
template <class Make> QListView* cardList(Make make, JsonListModel* model, QWidget* parent) {
    auto* view = new QListView(parent);
    make(view)->attach(model);
    view->setStyleSheet(QStringLiteral("QListView{background:#FFFFFF;border:none;}"));
    return view;
}

} // namespace

// The set-up runs in order of need: options, texts, server, then the global state the cards read,
// and only then the window. Locals are destroyed in reverse order, so the window goes before the
// image cache box, its directory and the server.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Takes a named option and its value out of args, so that only the positional words remain.
    // From "posts --slow 800 700", the call for --slow returns "800" and leaves "posts 700". If
    // the name is absent or has no word after it, the result is empty and args stays as it was.
    auto option = [&args](const QString& name) {
        const int at = int(args.indexOf(name));
        if (at < 0 || at + 1 >= args.size())
            return QString();
        // Copied before the removal, which takes the value out of the list.
        const QString value = args[at + 1];
        args.remove(at, 2);
        return value;
    };
    // All named options are read before args[0] and args[1] are used, or an option placed first
    // would be taken for the mode. An absent --slow gives an empty string, which toInt() turns
    // into 0, meaning no delay.
    const int slowMs = option(QStringLiteral("--slow")).toInt();
    const QString grabFile = option(QStringLiteral("--grab"));
    const QString after = option(QStringLiteral("--after"));
    const int grabAfterMs = after.isEmpty() ? 1500 : after.toInt();
    const QString mode = !args.isEmpty() ? args[0] : QStringLiteral("articles");
    Utils::loadJSON();
    // The stand-in serves the pictures; its content is what the cards show.
    StandinServer::Options serverOptions;
    serverOptions.lines = 1;
    StandinServer server(serverOptions);
    std::string error;
    if (!server.start(&error)) {
        qWarning("stand-in did not start: %s", error.c_str());
        return 1;
    }
    // Set once the server is up and before any card is made, since the cards are what fetch
    // pictures from it.
    qputenv("ORVANE_CA_FILE", QByteArray::fromStdString(server.caFile()));
    WorkerPool::start(WorkerPool::workerCount(QThread::idealThreadCount()));
    // The picture cache lives in a temporary directory, so each run starts with an empty one. It
    // is declared before the box and therefore removed after the box has closed.
    QTemporaryDir boxDir;
    auto imageBox = KvBox::open(boxDir.path(), QStringLiteral("vexabox_ImageCache"),
                                KvBox::OnCorrupt::RebuildEmpty);
    // The global holds a plain pointer while imageBox keeps ownership, so the box must live until
    // the event loop has ended.
    AppGlobal::imageCacheBox = imageBox.get();
    // A reference into the server's own content, valid only as long as the server exists.
    DemoContent& content = *server.content();
    UserModel reader;
    reader.aff = 1;
    reader.money = 120;
    BaseStore::instance().setUser(reader);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Orvane"));
    window.resize(1280, args.size() > 1 ? args[1].toInt() : 860);
    // With the screen size and the design size equal the factor is 1, so scaled card lengths match
    // the plain pixel widths used in this window.
    ScreenScaler::instance().setScreenSize(window.size());
    ScreenScaler::instance().setDesignSize(window.size());
    window.setObjectName(QStringLiteral("demoWindow"));
    window.setStyleSheet(QStringLiteral("#demoWindow{background:#F5F5F5;}"));
    auto* outer = new QHBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* side = new QWidget(&window);
    side->setFixedWidth(200);
    side->setStyleSheet(QStringLiteral("background:#FFFFFF;"));
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(24, 28, 12, 12);
    sideColumn->setSpacing(22);
    const QStringList tabs = {"首页", "社区", "福利", "我的"};
    for (int i = 0; i < tabs.size(); ++i) {
        auto* tab = new QLabel(tabs[i], side);
        (i == (mode == "articles" ? 0 : 1) ? StyleTheme::font_red_246_15_bold.get()
                                           : StyleTheme::font_black_31_15.get())
            .applyTo(tab);
        sideColumn->addWidget(tab);
    }
    sideColumn->addStretch();
    outer->addWidget(side);

    auto* middle = new QWidget(&window);
    middle->setStyleSheet(QStringLiteral("background:#FFFFFF;"));
    auto* column = new QVBoxLayout(middle);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Utils::navModuleUI(middle));
    // One pixel of the window's grey background stays uncovered here and reads as a dividing line
    // between the two white columns.
    outer->addSpacing(1);
    middle->setFixedWidth(720);
    outer->addWidget(middle);

    if (mode == "posts" || mode == "sheet") {
        auto* model = new JsonListModel(middle);
        Json items = Json::array();
        // Marks the kinds of post already taken, at index slot * 2 + club: a post with three
        // pictures and a club has slot 1 and index 3. The highest index used is 2 * 2 + 1 = 5.
        bool seen[7] = {};
        for (const Json& post : content.posts) {
            const Json view = content.postView(post, reader.aff);
            const size_t n = view["medias"].size();
            const bool club = view["user"].value("post_club_id", 0) > 0;
            // Posts with one picture, three pictures, or five and more get slots 0, 1 and 2. Other
            // counts get 6, which means the post is left out.
            const size_t slot = n == 1 ? 0 : n == 3 ? 1 : n >= 5 ? 2 : 6;
            // Slot 6 has to be tested first, because its index would be 12 or 13, beyond the end
            // of the array. Only the first post of each kind passes, so the list holds six posts
            // at most.
            if (slot == 6 || seen[slot * 2 + club])
                continue;
            seen[slot * 2 + club] = true;
            items.push_back(view);
        }
        // One author's club already joined, so that both button states show.
        for (Json& item : items)
            if (item["user"].value("post_club_id", 0) > 0) {
                // Only the first post with a club is changed. The sheet mode below looks for a
                // club post not marked this way and opens nothing if there is none.
                item["is_fans"] = 1;
                break;
            }
        // The delays are set before the model is filled, so they are in place when the cards first
        // ask for their pictures.
        if (slowMs > 0) {
            const std::string files = server.filesUrl();
            // Delays one picture if its address begins with the server's files address; what
            // follows that prefix is the path given to setFileDelay(). A missing key or a value
            // that is not an object gives an empty address, which does not match.
            auto slow = [&](const Json& map, const char* key) {
                const std::string url = map.is_object() ? map.value(key, std::string()) : "";
                if (url.rfind(files, 0) == 0)
                    server.setFileDelay(url.substr(files.size()), slowMs);
            };
            for (const Json& item : items) {
                slow(item["user"], "thumb");
                slow(item["user"], "thumb_bg");
                for (const Json& media : item["medias"]) {
                    slow(media, "media_url");
                    slow(media, "cover");
                }
            }
        }
        model->replace(std::vector<Json>(items.begin(), items.end()));
        PostCardOptions options;
        options.margin = 15;
        auto* list =
            cardList([&](QListView* v) { return Utils::postModuleUI(v, options); }, model, middle);
        column->addWidget(list, 1);
        // The timer can fire only once the event loop runs, when the window has been shown. The
        // list is its context object, so the call is dropped if the list is gone, and items is
        // captured by value because the original ends with this block.
        if (mode == "sheet")
            QTimer::singleShot(300, list, [list, items] {
                for (const Json& item : items)
                    if (item["user"].value("post_club_id", 0) > 0 && item["is_fans"] != 1) {
                        // A copy, since the prices are added to the post's user only for the
                        // sheet. They come from the post's clubs entry, and a missing price
                        // becomes 0.
                        Json priced = item;
                        for (const char* key :
                             {"post_club_month", "post_club_quarter", "post_club_year"})
                            priced["user"][key] = item["clubs"].value(key, 0);
                        Utils::showAlertSubscript(list, priced, {})->select(1);
                        break;
                    }
            });
    } else {
        column->addSpacing(8);
        const Json banners = content.homeBanner;
        auto* bannerRow = new QHBoxLayout;
        bannerRow->addWidget(Utils::bannerScaleSwiper(true, banners, 3.0 / 7, 720));
        column->addLayout(bannerRow);

        Json all = Json::array();
        for (const Json& c : content.contents)
            all.push_back(content.contentCard(c));
        // The first card always goes to rows, and after it only hot ones until there are three.
        // The rest fill cells up to six, including hot cards met once rows is full.
        Json rows = Json::array(), cells = Json::array();
        for (const Json& item : all) {
            // The layout is worked out at 720, the width of the middle column, and only its hot
            // flag is used here.
            const NewsCard::Layout l = NewsCard::layout(item, 720, {});
            if (rows.size() < 3 && (rows.empty() || l.hot))
                rows.push_back(item);
            else if (cells.size() < 6)
                cells.push_back(item);
        }
        // A long title, to show the cut at two and three lines.
        rows[1]["title"] = rows[1]["title"].get<std::string>() +
                           "：从清晨的早市到深夜的灯火，一条老街的四季与街坊们讲不完的故事，还有那"
                           "些藏在巷子深处的老店、手艺人和他们几十年不变的坚持";
        // The titles have to be changed before the models are filled, because the vectors handed
        // to replace() are copies of these items.
        cells[0]["title"] = rows[1]["title"];
        column->addWidget(sectionTitle("今日热门", middle));
        auto* rowModel = new JsonListModel(middle);
        rowModel->replace(std::vector<Json>(rows.begin(), rows.end()));
        NewsCardOptions rowOptions;
        rowOptions.margin = 15;
        auto* rowList = cardList([&](QListView* v) { return Utils::newsModuleUI(v, rowOptions); },
                                 rowModel, middle);
        // The stretch factors 7 here and 6 for the second list divide the height left by the
        // banner and the titles.
        column->addWidget(rowList, 7);
        column->addWidget(sectionTitle("最新发布", middle));
        auto* cellModel = new JsonListModel(middle);
        cellModel->replace(std::vector<Json>(cells.begin(), cells.end()));
        NewsCardOptions cellOptions;
        cellOptions.style = 2;
        cellOptions.margin = 15;
        auto* cellList = cardList([&](QListView* v) { return Utils::newsModuleUI(v, cellOptions); },
                                  cellModel, middle);
        column->addWidget(cellList, 6);
    }

    // Takes the width that is left, so the columns stay at the left: at 1280 that is 1280 - 200 -
    // 1 - 720 = 359.
    outer->addStretch(1);
    window.show();
    // The lambda may hold the window by reference because the window outlives app.exec(). The
    // delay counts from here, so it must leave time for the pictures to load, including any --slow
    // delay that should be over by then.
    if (!grabFile.isEmpty())
        QTimer::singleShot(grabAfterMs, &window, [&window, grabFile] {
            // The picture is saved before quit() ends the event loop. QPixmap::save() picks the
            // format from the file name's extension.
            window.grab().save(grabFile);
            QCoreApplication::quit();
        });
    return app.exec();
}
