/*
 * Builds the guest's login prompt from text-table strings and hands the dialog its content builder
 * and confirm action.
 */
#include "overlays/login_gate.h"

#include "overlays/dialogs.h"
#include "text/text_table.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"

#include <QPointer>

void loginRequiredDialog(QWidget* context) {
    // Confirm may be tapped long after this call returns; the guarded pointer turns null if the
    // widget is deleted first.
    QPointer<QWidget> self(context);
    Utils::showDialog(
        [] {
            return Utils::dialogText(Utils::txt(QStringLiteral("zcyhcz")),
                                     StyleTheme::font_gray_102_14);
        },
        {.cancelTxt = Utils::txt(QStringLiteral("quxao")),
         .confirm =
             [self] {
                 if (self)
                     Utils::hooks().jumpRoute(self, QStringLiteral("/mineloginpage"));
             },
         .confirmTxt = Utils::txt(QStringLiteral("quren"))});
}
