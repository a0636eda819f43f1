#pragma once

#include "cards/subscript_sheet.h"
#include "model/json.h"

class QWidget;

namespace Utils {

/// Opens the club sheet of `item`'s "user" over the window of `context`; nullptr (and nothing
/// shown) when nobody is signed in. `onPick` receives the owner's aff, the plan type and the
/// balance left after paying, only for a plan the balance covers.
SubscriptSheet* showAlertSubscript(QWidget* context, const Json& item,
                                   SubscriptSheet::OnPick onPick);

} // namespace Utils
