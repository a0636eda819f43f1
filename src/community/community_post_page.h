#pragma once

#include "model/json.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"
#include "store/util_eventbus.h"

#include <QPointer>
#include <QString>

class MarkDownToolView;
class QLabel;
class QLineEdit;
class QTextDocument;

/// The check box of a choice: red and ticked when chosen, a grey outline otherwise.
class CheckMark : public QWidget {
    Q_OBJECT
public:
    explicit CheckMark(QWidget* parent = nullptr);
    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_checked = false;
};

/// The post composer: a topic, a title, free or paid, and a markdown body; preview and publish.
class CommunityPostPage : public BaseWidget {
    Q_OBJECT
public:
    explicit CommunityPostPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

/// The composer's form. The topic comes back from the topic picker through the "selectag" event;
/// the body is the markdown toolbar's text. Publishing checks the topic, the title and the body in
/// this order and sends them unchanged.
class CommunityPostPageState : public BaseWidgetState {
    Q_OBJECT
public:
    CommunityPostPageState();
    ~CommunityPostPageState() override;

    /// Free (0) or paid (1); a user who is not a verified creator is sent to the creator page.
    void selectSubscribe(int value);
    /// The preview of the body and the title.
    void _previewContent();
    /// The publish button.
    void _postTopicData();
    /// The help link: the markdown sample into the body, after asking when the body is not empty.
    void showSample();
    /// Opens the topic picker with the chosen topic marked.
    void openTopicPicker();

    const Json& topic() const { return m_topic; }
    QString postTitle() const { return m_title; }
    QString content() const { return m_content; }
    int isSubscribe() const { return m_isSubscribe; }
    QTextDocument* controller() const { return m_controller; }
    MarkDownToolView* toolView() const { return m_tools; }
    /// "0" when the topic has no id.
    QString topicId() const;

protected:
    void onCreate() override;
    QWidget* pageBody() override;
    void render() override;
    void onDestroy() override;

private:
    QString m_title;
    Json m_topic = Json::object();
    QString m_content;
    QTextDocument* m_controller;
    EventbusSubscription m_subscription;
    int m_isSubscribe = 0;

    QLabel* m_topicLabel = nullptr;
    QLineEdit* m_titleField = nullptr;
    CheckMark* m_freeMark = nullptr;
    CheckMark* m_paidMark = nullptr;
    MarkDownToolView* m_tools = nullptr;
};
