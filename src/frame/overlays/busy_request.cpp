#include "overlays/busy_request.h"

#include "overlays/toasts.h"

#include <QCoreApplication>

BusyRequest::BusyRequest(const QString& text) : QObject(QCoreApplication::instance()) {
    Utils::startGif(text);
}

BusyRequest::~BusyRequest() {
    close();
}

void BusyRequest::finish() {
    close();
    deleteLater();
}

void BusyRequest::close() {
    if (!m_open)
        return;
    m_open = false;
    Utils::closeAllLoading();
}
