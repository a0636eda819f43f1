#pragma once

#include "model/json.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QPointer>

class StatusStack;
class QVBoxLayout;

/// The creator information: a header image and titled text sections, all from the server.
class MineBloggerPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineBloggerPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

/// The state of the creator information page.
class MineBloggerPageState : public BaseWidgetState {
    Q_OBJECT
public:
    bool isLoading() const { return m_loading; }
    const Json& data() const { return m_data; }
    /// The header image's address ("zm_img"; empty when absent).
    QString imageUrl() const;
    /// The sections of "list" (an absent list counts as empty).
    Json sections() const;

protected:
    void onCreate() override;
    QWidget* pageBody() override;
    void render() override;

private:
    bool m_loading = true;
    Json m_data;
    QPointer<StatusStack> m_sectionsStatus;
    QPointer<QWidget> m_column;
    QPointer<QVBoxLayout> m_sections;
};
