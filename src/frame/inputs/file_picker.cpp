/*
 * Lets the user choose one existing file and hands it to a callback, or std::nullopt when the
 * dialog closes without a choice. pick() uses a picker installed through setPicker() if there is
 * one, and otherwise opens the file dialog, which returns at once and answers later.
 */
#include "inputs/file_picker.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace {

// Built on first use, so setPicker() does not depend on the order of static initialisation. It
// begins empty, which means the dialog.
FilePicker::Picker& replacement() {
    static FilePicker::Picker picker;
    return picker;
}

void openDialog(QWidget* parent, FilePicker::Kind kind, FilePicker::Done done) {
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(FilePicker::nameFilter(kind));
    // The answer comes later, when the parent may already be destroyed; done is then not called.
    QPointer<QWidget> guard = parent;
    // Shared by both handlers, because finished also comes for an accepted dialog, and done must
    // not run a second time.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [guard, done, answered](const QString& path) {
                         *answered = true;
                         if (guard.isNull() || path.isEmpty())
                             return;
                         done(PickedFile{QFileInfo(path).fileName(), path});
                     });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [guard, done, answered](int) {
        if (*answered || guard.isNull())
            return;
        *answered = true;
        done(std::nullopt);
    });
    // Window-modal and asynchronous: no nested event loop on the interface thread.
    dialog->open();
}

} // namespace

void FilePicker::pick(QWidget* parent, Kind kind, Done done) {
    if (replacement())
        replacement()(parent, kind, std::move(done));
    else
        openDialog(parent, kind, std::move(done));
}

void FilePicker::setPicker(Picker picker) {
    replacement() = std::move(picker);
}

QString FilePicker::nameFilter(Kind kind) {
    if (kind == Kind::Picture)
        return QStringLiteral("*.png *.jpg *.jpeg *.gif *.webp *.bmp");
    // Only what the video uploads take; the capitals for file systems that tell them apart.
    return QStringLiteral("*.mp4 *.MP4 *.quicktime *.QUICKTIME");
}
