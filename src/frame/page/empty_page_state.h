#pragma once

#include "page/base_widget_state.h"

class PageHeader;
class TapBox;

/// The empty page: its own header with the back arrow and the "404" title, and a body whose
/// click leaves the page. Pages that have not been built yet show it too.
class EmptyPageState : public BaseWidgetState {
    Q_OBJECT
public:
    /// The text in the middle of the body.
    static QString bodyText();

protected:
    QWidget* appbar() override;
    QWidget* pageBody() override;

private:
    QPointer<PageHeader> m_header;
    QPointer<TapBox> m_body;
};
