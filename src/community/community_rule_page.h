#pragma once

#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QPointer>

class QLabel;

/// The posting rules of the community, confirmed once by the user.
class CommunityRulePage : public BaseWidget {
    Q_OBJECT
public:
    explicit CommunityRulePage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

/// Shows the rules text of the configuration and the confirm button. Confirming stores "readrule"
/// = 1, fires the "readrule" event and closes this page.
class CommunityRulePageState : public BaseWidgetState {
    Q_OBJECT
public:
    /// The rules text of the configuration; empty when the configuration, its settings or the
    /// text is absent.
    static QString rulesText();

    /// What a tap on the button does; nothing once the page has been confirmed.
    void confirm();

protected:
    void onCreate() override;
    QWidget* pageBody() override;

private:
    QPointer<QWidget> m_body;
    bool m_confirmed = false;
};
