#pragma once

#include "page/base_widget.h"

#include <QString>

/// The in-app web page: the address of its route argument (URI-component encoded) in an embedded
/// web view, titled with the loaded document's title.
class NormalWeb : public BaseWidget {
    Q_OBJECT
public:
    explicit NormalWeb(const QString& url = {}, QWidget* parent = nullptr);

    /// The argument as the route gave it.
    QString url() const { return m_url; }

protected:
    BaseWidgetState* cState() override;

private:
    QString m_url;
};
