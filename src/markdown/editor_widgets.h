#pragma once

#include <QString>

#include <functional>

class PillButton;
class QHBoxLayout;
class QLineEdit;
class QObject;
class RoundedBox;

/// Small parts both editor pages are built of.
namespace EditorWidgets {

/// A red button, `width` x 32 design units, corner radius 3, with the white text of `key`.
PillButton* redButton(const QString& name, const QString& key, double width);
/// A white box 40 units high with a 1-unit border in the theme's grey 186 and corner radius 3.
RoundedBox* borderedBox(const QString& name);

/// The title box both editors open with ("titleBox"): a bordered box around a one-line field
/// ("titleField") of at most 50 characters with the "qtxxbt" hint. `onChanged` hears the text at
/// every change for as long as `context` lives; `field`, when given, receives the field.
RoundedBox* titleBox(QObject* context, std::function<void(const QString&)> onChanged,
                     QLineEdit** field = nullptr);

/// The preview ("previewButton") and publish ("publishButton", the text of `publishKey`) buttons
/// at the right end of a row; the row's margins are the caller's.
QHBoxLayout* actionRow(QObject* context, const QString& publishKey, std::function<void()> onPreview,
                       std::function<void()> onPublish);

} // namespace EditorWidgets
