/*
 * Ties one busy overlay to the life of a request object, so finishing or destroying that object
 * closes it.
 */
#include "overlays/busy_request.h"

#include "overlays/toasts.h"

#include <QCoreApplication>

BusyRequest::BusyRequest(const QString& text)
    : QObject(QCoreApplication::instance()), m_view(Utils::startGif(text)) {}

BusyRequest::~BusyRequest() {
    close();
}

void BusyRequest::finish() {
    close();
    deleteLater();
}

void BusyRequest::close() {
    m_open = false;
    m_view.close();
}
