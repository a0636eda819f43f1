#pragma once

#include "model/json.h"
#include "page/base_widget_state.h"

#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;

/// The header lines that the article and series pages share under their titles.
namespace DetailHeader {

/// The title bar of `cur`: its tags' names (else its categories') and the share button.
AppTitleArgs titleArgs(const Json& cur, std::function<void()> onShare);
/// "yyyy年MM月dd日" of a date-time text; "" when there is none.
QString dateText(const QString& created);
/// The author and date on the left, the view count on the right, of the content map `cur`.
QWidget* authorLine(const Json& cur);
/// The tags of `cur` ("#" and the name) and its categories (small chips), each group 15 units
/// below the line above it; a tap on one hands its map to `onTap`.
void addChips(QVBoxLayout* into, const Json& cur, const std::function<void(const Json&)>& onTap);

} // namespace DetailHeader
