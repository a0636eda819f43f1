// Shows the comment bar open, with text, under an article-style page, for a screenshot:
// frame_inputs_demo [seconds]  (closes itself after that many seconds, 30 by default)
#include "input_test_hosts.h"
#include "inputs/input_text_field.h"
#include "overlays/overlay_layer.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTimer>

using namespace InputHosts;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The hint texts come from this table, so the demo ends with code 1 when it cannot be loaded.
    if (!Utils::loadJSON())
        return 1;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Orvane"));
    window.resize(1138, 761);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new ArticleHostPage;
    layout->addWidget(page);
    OverlayLayer::instance().install(&window);
    window.show();
    // The delay gives the first build time to fill `toggle`. With `page` as context, the timers
    // are dropped if the page goes away first.
    QTimer::singleShot(300, page, [page] {
        page->toggle(true);
        QTimer::singleShot(200, page, [page] {
            auto* bar = static_cast<ArticleHostState*>(page->state())->bar();
            // Sent straight to the field, so it needs no keyboard or input method. The line break
            // in the text makes the field show two lines.
            QInputMethodEvent event;
            event.setCommitString(
                QStringLiteral("茶园真的很美，下次一定要去看看！\n请问山上住宿方便吗？"));
            QApplication::sendEvent(bar->field(), &event);
        });
    });
    // atoi() gives 0 for text that is no number, so "abc" and "0" both become one second.
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
