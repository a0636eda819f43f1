#pragma once

#include "overlays/busy_view.h"

#include <QObject>
#include <QString>

/// The busy overlay of one request, held by the request rather than by the view that made it:
/// made, it shows its overlay; that overlay, and no other, closes when `finish` runs (the reply
/// has come) or when the object is destroyed, whichever is first. Hand it to the call as the
/// reply's context, so the reply still arrives after the view has gone. It belongs to the
/// application until `finish`, which also deletes it.
class BusyRequest : public QObject {
    Q_OBJECT
public:
    explicit BusyRequest(const QString& text);
    ~BusyRequest() override;

    /// Closes the overlay (once) and deletes the object later.
    void finish();
    bool isOpen() const { return m_open; }

private:
    void close();

    BusyView m_view;
    bool m_open = true;
};
