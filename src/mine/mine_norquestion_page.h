#pragma once

#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QPointer>

class QVBoxLayout;

/// The common questions of the configuration's first help group, each with its answer.
class MineNorquestionPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineNorquestionPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

/// The state of the common questions; it reads the store at every build.
class MineNorquestionPageState : public BaseWidgetState {
    Q_OBJECT
public:
    /// The questions shown now; -1 while the empty placeholder shows.
    int shownItems() const { return m_shown; }

protected:
    void onCreate() override;
    QWidget* pageBody() override;
    void render() override;

private:
    int m_shown = -1;
};
