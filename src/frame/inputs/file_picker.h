#pragma once

#include "net/network_http.h"

#include <functional>
#include <optional>

class QWidget;

/// The platform's file-open dialog for one picture or one video. It does not block: the choice
/// arrives later. Tests put their own picker in its place.
class FilePicker {
public:
    enum class Kind { Picture, Video };
    /// The chosen file, or nothing when the dialog was dismissed.
    using Done = std::function<void(std::optional<PickedFile> file)>;
    using Picker = std::function<void(QWidget* parent, Kind kind, Done done)>;

    /// Opens the dialog over `parent`'s window; `done` runs once, and not after `parent` is gone.
    static void pick(QWidget* parent, Kind kind, Done done);
    /// Replaces the dialog; an empty picker puts the dialog back.
    static void setPicker(Picker picker);

    /// The name patterns the dialog offers for `kind`.
    static QString nameFilter(Kind kind);
};
