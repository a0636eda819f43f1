#include "mine/mine_page.h"

#include "page/empty_page.h"

#include <QVBoxLayout>

MinePage::MinePage(bool isCurrent, QWidget* parent) : QWidget(parent), m_isCurrent(isCurrent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new EmptyPage);
}
