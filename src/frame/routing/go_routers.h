#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

/// One route of the phone route tree: a path of literal parts and ":name" parameters, the builder
/// of its page and its child routes.
struct PhoneRoute {
    QString path;
    std::function<QWidget*(const QHash<QString, QString>& params)> builder;
    QList<PhoneRoute> routes;
};

/// The route tree of the phone layout. The desktop opens every page through the split view, so
/// this tree is built at start and kept, but no desktop screen shows it.
class GoRouters : public QObject {
    Q_OBJECT
public:
    /// Builds the tree: "/" with `firstScreen` (the empty page when none is given), its child
    /// routes and theirs. The first screen is handed in because it sits in the shell, above the
    /// routes.
    static GoRouters* init(std::function<QWidget*()> firstScreen = {});

    const PhoneRoute& root() const { return m_root; }
    /// The page an address leads to (the deepest route it matches); the empty page when it
    /// matches no route.
    QWidget* build(const QString& location) const;
    /// Asked to show an address: the desktop has no phone navigator, so nothing is shown.
    void go(const QString& location);

private:
    GoRouters() = default;
    PhoneRoute m_root;
};
