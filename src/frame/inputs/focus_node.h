#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

/// The keyboard focus of one text field, shared between the field's bar and its host: either
/// side can give the field the focus or take it away, and both hear when it changes.
class FocusNode : public QObject {
    Q_OBJECT
public:
    explicit FocusNode(QObject* parent = nullptr);

    /// Binds the node to `field`; a node stands for one field at a time.
    void attach(QWidget* field);
    QWidget* field() const { return m_field; }

    bool hasFocus() const;
    /// Gives the field the focus (when it is on screen).
    void requestFocus();
    /// Takes the focus from the field.
    void unfocus();

signals:
    void focusChanged(bool hasFocus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_field;
};
