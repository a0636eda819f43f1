#pragma once

#include "lists/paged_list_widget.h"
#include "shell/right_module_ui.h"

#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QPointer>
#include <QString>

class PagedList;

/// The articles that carry one tag, titled with the tag's name, beside the right-hand column.
class HomeLabelPage : public BaseWidget {
    Q_OBJECT
public:
    /// `encodedName` is URI-component encoded (a raw "/" would split the route).
    HomeLabelPage(const QString& tagId, const QString& encodedName, QWidget* parent = nullptr);

    const QString& tagId() const { return m_tagId; }
    const QString& encodedName() const { return m_encodedName; }
    /// The name decoded leniently: a malformed escape stays as it came.
    static QString decodeName(const QString& encoded);

protected:
    BaseWidgetState* cState() override;

private:
    QString m_tagId;
    QString m_encodedName;
};

class HomeLabelPageState : public BaseWidgetState {
    Q_OBJECT
public:
    PagedList* list() const { return m_list; }
    PagedListWidget* listWidget() const { return m_listWidget; }
    /// What the body shows now: the loading or error view of the whole page, or the list row.
    enum class Shown { Loading, Error, Row };
    Shown shown() const;
    QWidget* current() const;
    RightModuleUI* column() const { return m_column; }

protected:
    void onCreate() override;
    QWidget* pageBody() override;
    void render() override;

private:
    PagedList* m_list = nullptr;
    QPointer<PagedListWidget> m_listWidget;
    QPointer<RightModuleUI> m_column;
};
