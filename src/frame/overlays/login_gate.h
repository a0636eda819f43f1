#pragma once

class QWidget;

/// The login gate: the confirm dialog shown when a guest asks for something that needs an
/// account ("zcyhcz", cancel "quxao", confirm "quren"); confirm opens "/mineloginpage" from
/// `context`, unless `context` has gone meanwhile; cancel only closes it.
void loginRequiredDialog(QWidget* context);
