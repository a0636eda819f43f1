#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

/// Opens pages by route string: "/" + page name, then each argument after a "/". Empty parts are
/// dropped, so an argument that may hold "/" comes URI-component encoded; nothing is decoded
/// here. The table of names is fixed; the program registers each name's page factory once at
/// start, so that the frame never depends on a screen.
class GoSplitRouters {
public:
    /// Builds a page from its arguments, already completed with the table's defaults.
    using PageFactory = std::function<QWidget*(const QStringList& args)>;

    /// Opens the page of `path` in the secondary pane of the split view that `context` lies in.
    static void prepJumpRoute(QWidget* context, const QString& path);

    /// The route names of the table, in test order.
    static QStringList routeNames();
    /// The defaults of a name's arguments, one per argument the page takes; nullopt for a name
    /// the table lacks.
    static std::optional<QStringList> argumentDefaults(const QString& name);

    /// Registers the page of a route name of the table; false for any other name.
    static bool registerPage(const QString& name, PageFactory factory);
    /// Forgets every registered page (tests).
    static void clearRegistrations();
    /// The page of `name` built from `args`; the empty page when the name is not in the table or
    /// its page has not been registered.
    static QWidget* buildPage(const QString& name, const QStringList& args);

private:
    static void _selectRouteToView(QWidget* context, const QString& name,
                                   const std::optional<QHash<QString, QString>>& params);
};

namespace Utils {

/// Pushes `view` on the secondary pane of the split view that `context` lies in.
void splitToView(QWidget* context, QWidget* view);
/// Closes the page of the secondary pane that `context` lies in (the top page when `context` lies
/// outside the pane); the pane's bottom page stays.
void splitPopView(QWidget* context);

} // namespace Utils
