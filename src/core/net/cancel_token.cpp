/*
 * Latches a stop request and signals it once to connected transfers.
 */
#include "net/cancel_token.h"

CancelToken::CancelToken(QObject* parent) : QObject(parent) {}

void CancelToken::cancel() {
    if (m_cancelled)
        return;
    // Set before the signal, so that a slot calling cancel again returns at once.
    m_cancelled = true;
    emit cancelled();
}
