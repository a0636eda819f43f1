/*
 * Builds a host page around either bar so that a test or demo can drive the bar through the page
 * object and read back what it reported. The page object holds the results: the bar's callbacks
 * append to `sent`, raise `outsideTaps` and store the `toggle` function, all through a captured
 * page pointer. The state object creates the widgets on the first pageBody() call and returns the
 * same bar on later ones, so a rebuild changes just the label with the build count. `extra`,
 * `withBeforeChild` and `attachments` are read during that first build and have no effect if set
 * later.
 */
#pragma once

// Two template pages that stand where the bars are used: an article with its comment bar under
// the body and an action row in place of the closed bar, and a community post with its photo bar.
#include "inputs/focus_node.h"
#include "inputs/input_container.h"
#include "inputs/input_photo_container.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "widgets/rounded_box.h"
#include "widgets/tap_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace InputHosts {

// What one send from the photo bar delivered. `media` is a JSON array as text, "[]" when nothing
// is attached.
struct Sent {
    QString text;
    QString media;
};

/// A scrolling body of paragraphs with one button, and a label that shows the build count.
inline QScrollArea* body(const QString& title, int paragraphs, QLabel** buildLabel,
                         QPushButton** button) {
    // The area is returned without a parent, so the caller has to place it in a widget tree. The
    // page passes to the area through setWidget(), and the labels and the button become children
    // of the page through its layout, so the two out pointers stay valid as long as the area
    // lives.
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* page = new QWidget;
    page->setStyleSheet(QStringLiteral("background: white;"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    auto* heading = new QLabel(title);
    QFont font = heading->font();
    font.setPointSize(18);
    font.setBold(true);
    heading->setFont(font);
    heading->setWordWrap(true);
    column->addWidget(heading);
    *buildLabel = new QLabel;
    column->addWidget(*buildLabel);
    for (int i = 0; i < paragraphs; ++i) {
        auto* text = new QLabel(QStringLiteral(
            "清晨的山谷里雾气还没有散去，溪水沿着石阶一路向下，偶尔有几只鸟从林间掠过。"
            "我们沿着小路走了很久，直到看见那座建在半山腰的茶园，才停下来歇一歇。"));
        text->setWordWrap(true);
        column->addWidget(text);
    }
    *button = new QPushButton(QStringLiteral("赞"));
    column->addWidget(*button, 0, Qt::AlignLeft);
    // Takes up spare height, so a short body stays at the top instead of spreading its paragraphs.
    column->addStretch(1);
    area->setWidget(page);
    return area;
}

class ArticleHostPage : public BaseWidget {
public:
    InputContainerOptions extra;
    // False leaves out the action row; the input row then shows from the start and there is
    // nothing to switch back to.
    bool withBeforeChild = true;
    QList<QString> sent;
    int outsideTaps = 0;
    // Empty until the bar hands its function over during the first build. True opens the bar,
    // false closes it.
    InputToggle toggle;

protected:
    BaseWidgetState* cState() override;
};

class ArticleHostState : public BaseWidgetState {
public:
    InputContainer* bar() const { return m_bar; }
    QPushButton* likeButton() const { return m_like; }
    TapBox* writeBox() const { return m_write; }

protected:
    QWidget* pageBody() override {
        // `m_bar` is a QPointer, so it reads as null again if the bar is destroyed, and the next
        // build makes a new one instead of returning a dead pointer.
        if (!m_bar) {
            auto* page = this->page<ArticleHostPage>();
            // A copy: the row and the two callbacks set below replace those fields here and leave
            // `page->extra` as the test filled it.
            InputContainerOptions options = page->extra;
            if (page->withBeforeChild) {
                auto* row = new QWidget;
                auto* layout = new QHBoxLayout(row);
                layout->setContentsMargins(0, 0, 13, 0);
                m_write = new TapBox([page] {
                    if (page->toggle)
                        page->toggle(true);
                });
                auto* box =
                    new RoundedBox(QColor(0xF4, 0xF4, 0xF4), RoundedBox::Corners::all(16), m_write);
                // The box is a child that covers the tap box, so it would be hit first. With this
                // attribute the press passes through it and its label to `m_write`.
                box->setAttribute(Qt::WA_TransparentForMouseEvents);
                auto* hint = new QLabel(Utils::txt(QStringLiteral("wyddxf")), box);
                hint->setStyleSheet(QStringLiteral("color: #999999;"));
                auto* boxLayout = new QHBoxLayout(box);
                boxLayout->setContentsMargins(14, 0, 14, 0);
                boxLayout->addWidget(hint);
                auto* writeLayout = new QHBoxLayout(m_write);
                writeLayout->setContentsMargins(0, 0, 0, 0);
                writeLayout->addWidget(box);
                m_write->setFixedHeight(32);
                layout->addWidget(m_write, 1);
                layout->addSpacing(16);
                layout->addWidget(new QLabel(QStringLiteral("评论 128")));
                layout->addSpacing(12);
                layout->addWidget(new QLabel(QStringLiteral("收藏")));
                options.beforeChild = row;
            }
            options.onEventComplete = [page](InputToggle toggle) { page->toggle = toggle; };
            options.onOutEventComplete = [page] { ++page->outsideTaps; };
            m_bar = new InputContainer(
                body(QStringLiteral("山谷里的茶园：一次慢下来的旅行"), 12, &m_builds, &m_like),
                Utils::txt(QStringLiteral("wyddxf")),
                [page](const QString& text) { page->sent << text; }, options);
        }
        // Runs on later builds too. The label lives inside the bar's content, which is why the bar
        // has to exist by this point.
        m_builds->setText(QStringLiteral("第 %1 次构建").arg(buildCount()));
        return m_bar;
    }

private:
    QPointer<InputContainer> m_bar;
    QLabel* m_builds = nullptr;
    QPushButton* m_like = nullptr;
    // Stays null when the page has no action row.
    TapBox* m_write = nullptr;
};

// Defined here because creating the state needs its complete type, while the state itself needs
// the page type. `inline` lets several source files include this header.
inline BaseWidgetState* ArticleHostPage::cState() {
    return new ArticleHostState;
}

class PostHostPage : public BaseWidget {
public:
    bool attachments = true;
    QList<Sent> sent;
    int outsideTaps = 0;
    InputToggle toggle;
    // Belongs to the page; the bar receives its address.
    FocusNode focus;

protected:
    BaseWidgetState* cState() override;
};

class PostHostState : public BaseWidgetState {
public:
    InputPhotoContainer* bar() const { return m_bar; }

protected:
    QWidget* pageBody() override {
        if (!m_bar) {
            auto* page = this->page<PostHostPage>();
            auto* header = new TapBox([page] {
                if (page->toggle)
                    page->toggle(true);
            });
            header->setFixedHeight(32);
            new QLabel(Utils::txt(QStringLiteral("wyddxf")), header);
            // body() has to write the button somewhere; this page has no use for it afterwards.
            QPushButton* like = nullptr;
            m_bar = new InputPhotoContainer(
                header, body(QStringLiteral("周末去哪儿拍照？"), 4, &m_builds, &like), &page->focus,
                page->attachments, Utils::txt(QStringLiteral("wyddxf")),
                [page](const QString& text, const QString& media) {
                    page->sent << Sent{text, media};
                },
                [page](InputToggle toggle) { page->toggle = toggle; },
                [page] { ++page->outsideTaps; });
        }
        m_builds->setText(QStringLiteral("第 %1 次构建").arg(buildCount()));
        return m_bar;
    }

private:
    QPointer<InputPhotoContainer> m_bar;
    QLabel* m_builds = nullptr;
};

// Placed after the state class for the same reason as the article page's function.
inline BaseWidgetState* PostHostPage::cState() {
    return new PostHostState;
}

} // namespace InputHosts
