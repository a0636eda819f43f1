/*
 * Gives the page its state, which does all the drawing.
 */
#include "page/empty_page.h"

#include "page/empty_page_state.h"

EmptyPage::EmptyPage(QWidget* parent) : BaseWidget(parent) {}

BaseWidgetState* EmptyPage::cState() {
    return new EmptyPageState;
}
