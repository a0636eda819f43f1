#pragma once

#include "cards/user_thumb.h"
#include "lists/list_controller.h"
#include "lists/paged_list_widget.h"
#include "model/user_model.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"
#include "shell/right_module_ui.h"

#include <QPointer>
#include <QString>

#include <optional>

class MineColorButton;
class MineStarBar;
class PagedList;
class QComboBox;
class QLabel;
class QLayout;
class StatusStack;

/// Another user's public centre: the header over the dark background, the counts, follow and
/// club membership, the rating of a verified creator, and the user's posts in one of three sort
/// orders, beside the right-hand column of the community.
class MineOtherUserCenter : public BaseWidget {
    Q_OBJECT
public:
    /// `aff`: the user's public number as the route gave it ("0" when it gave none).
    explicit MineOtherUserCenter(const QString& aff, QWidget* parent = nullptr);

    QString aff() const { return m_aff; }

protected:
    BaseWidgetState* cState() override;

private:
    QString m_aff;
};

class MineOtherUserCenterState : public BaseWidgetState {
    Q_OBJECT
public:
    /// The sort words sent, in the order of the drop-down: "new", "hot", "free".
    static QStringList sortValues();
    /// The heading: the text of "qbtw" with every "0" replaced by `postNum`.
    static QString headingText(qint64 postNum);
    /// The score as shown beside the stars followed by the text of "score".
    static QString scoreText(double score);

    /// The viewed user; none until the first page has arrived.
    const std::optional<UserModel>& user() const { return m_user; }
    PagedList* list() const;
    PagedListWidget* listWidget() const { return m_listWidget; }
    int sortIndex() const { return m_sortIndex; }
    double chosenScore() const { return m_score; }
    /// True while the loading placeholder stands for the whole body.
    bool isLoading() const;

    /// The counts row: each label and its value, in order.
    QStringList countTexts() const;
    QString followText() const;
    QColor followColor() const;
    QString clubText() const;
    QColor clubColor() const;
    bool ratingShown() const;
    QString heading() const;
    QComboBox* sortBox() const { return m_sort; }

    /// The actions of the buttons, the star bar and the drop-down. A tap on the follow button
    /// while its request is on its way does nothing.
    void tapFollow();
    void tapClub();
    void setScore(double score);
    void confirmScore();
    /// Chooses the sort option of `value` (also the current one): page 1 again, with the busy
    /// overlay.
    void chooseSort(const QString& value);

protected:
    void onCreate() override;
    QWidget* backGroundView() override;
    QWidget* pageBody() override;
    void render() override;
    void didPush() override;
    void didPopNext() override;
    void didPushNext() override;

private:
    /// Loads the current page; `isShow`: page 1 with the busy overlay.
    void getData(bool isShow);
    /// Shows the user's data in the body, and the background that comes with the user.
    void showUser();
    // The parts of the body, top to bottom.
    QLayout* headerRow();
    QWidget* listHeader();
    QLayout* countsRow();
    QWidget* panel();
    QWidget* ratingBox();
    QLayout* headingRow();
    PagedListWidget* postList();
    void joinClub(qint64 aff, const QString& type, qint64 balanceAfter);

    ListController* m_controller = nullptr;
    std::optional<UserModel> m_user;
    int m_sortIndex = 0;
    double m_score = 0;
    // A follow or unfollow is on its way: another tap waits for its answer.
    bool m_followSending = false;
    // Numbers the page-1 loads; a reply for an older one is dropped.
    quint64 m_firstPageRequest = 0;

    QPointer<QWidget> m_back;
    QPointer<StatusStack> m_mainStatus;
    QPointer<QWidget> m_avatarSlot;
    QPointer<UserThumb> m_avatar;
    // The user the avatar was made for.
    Json m_avatarOf;
    QLabel* m_name = nullptr;
    QWidget* m_verified = nullptr;
    QPointer<QWidget> m_vipSlot;
    QWidget* m_blank = nullptr;
    QList<QLabel*> m_countLabels;
    QList<QLabel*> m_countValues;
    QWidget* m_scoreCount = nullptr;
    MineColorButton* m_followButton = nullptr;
    MineColorButton* m_clubButton = nullptr;
    QWidget* m_rating = nullptr;
    MineStarBar* m_stars = nullptr;
    QLabel* m_scoreLabel = nullptr;
    QLabel* m_heading = nullptr;
    QComboBox* m_sort = nullptr;
    QPointer<PagedListWidget> m_listWidget;
    QPointer<RightModuleUI> m_column;
};
