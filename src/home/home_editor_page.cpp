#include "home/home_editor_page.h"

#include "page/empty_page_state.h"

HomeEditorPage::HomeEditorPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* HomeEditorPage::cState() {
    return new EmptyPageState;
}
