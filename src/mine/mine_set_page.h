#pragma once

#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QPointer>
#include <QString>

#include <optional>

class ElidedLabel;
class NetImageTool;
class QLabel;
class QPushButton;
class QVBoxLayout;
class PillButton;

/// The personal settings: avatar, nickname, e-mail, cache, version and logout.
class MineSetPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineSetPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

/// The state of the settings page; it shows the store's user and follows its changes.
class MineSetPageState : public BaseWidgetState {
    Q_OBJECT
public:
    /// A version text read as one number once its dots are removed ("1.10.0" gives 1100);
    /// nothing when what remains is empty or holds anything but decimal digits.
    static std::optional<qint64> versionNumber(const QString& version);
    /// What the version check does for a server and a program version.
    enum class VersionOutcome { Update, Latest, Nothing };
    static VersionOutcome compareVersions(const QString& server, const QString& program);

    /// The row actions, as their taps run them.
    void changeAvatar();
    void emailAction();
    void clearCache();
    void checkVersion();
    void logout();

protected:
    void onCreate() override;
    QWidget* pageBody() override;
    void render() override;

private:
    QWidget* setupItem(const QString& title, const QString& name, std::function<void()> onTap);
    void refresh();

    QPointer<QWidget> m_body;
    NetImageTool* m_avatar = nullptr;
    ElidedLabel* m_nickname = nullptr;
    ElidedLabel* m_email = nullptr;
    PillButton* m_logout = nullptr;
    bool m_loggingOut = false;
};
