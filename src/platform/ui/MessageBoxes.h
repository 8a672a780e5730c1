#pragma once

#include "Dialogs.h"

#include <QPointer>
#include <QWidget>

// The real modal message boxes of the program.
class MessageBoxes final : public Dialogs {
public:
    void information(const QString& text) override;
    bool question(const QString& text) override;
    bool confirm(const QString& text, const QString& caption = {}, bool warning = false) override;
    void error(const QString& text) override;

    // Boxes are centred on this window while it is visible, else on the active window.
    void setParentWindow(QWidget* w) { m_parent = w; }

private:
    QWidget* parent() const;
    QPointer<QWidget> m_parent;
};
