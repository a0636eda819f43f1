#include "community/community_page.h"

#include "page/empty_page.h"

#include <QVBoxLayout>

CommunityPage::CommunityPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new EmptyPage);
}
