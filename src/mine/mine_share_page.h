#pragma once

#include "model/user_model.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class ActionShareButton;
class MineQrCode;

/// The invitation page: the user's invitation code, the QR code of the share address, the share
/// text to copy and the poster to save.
class MineSharePage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineSharePage(QWidget* parent = nullptr);

    /// Where the poster goes: asks for a file and calls `done` with its path, or with nothing
    /// when the user declines. Tests put their own in place of the save dialog.
    using SavePicker = std::function<void(QWidget* parent, const QString& suggested,
                                          std::function<void(std::optional<QString> path)> done)>;
    /// Replaces the save dialog; an empty picker puts the dialog back.
    static void setSavePicker(SavePicker picker);
    static const SavePicker& savePicker();

protected:
    BaseWidgetState* cState() override;
};

/// The state of the invitation page.
class MineSharePageState : public BaseWidgetState {
    Q_OBJECT
public:
    bool saving() const { return m_saving; }
    QWidget* poster() const { return m_poster; }
    MineQrCode* qrCode() const { return m_qr; }

    /// The copy button: the share text to the clipboard.
    void _copyLinkShare();
    /// The save button: the poster to a file the user picks.
    void saveTap();

protected:
    void onCreate() override;
    QWidget* appbar() override { return nullptr; }
    QWidget* pageBody() override;

private:
    QWidget* visiblePage();
    QWidget* buildPoster();
    void _saveImgShare();
    void setSaving(bool saving);

    ShareModel m_share;
    QPointer<QWidget> m_body;
    QWidget* m_poster = nullptr;
    MineQrCode* m_qr = nullptr;
    ActionShareButton* m_save = nullptr;
    bool m_saving = false;
};
