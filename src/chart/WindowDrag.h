#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

class QMouseEvent;
class QWidget;

// Moves a window when the user presses the mouse, any button, on its background or on one of
// the areas added (the status bar, the journal grid, the menu bar, panels), as a drag of its
// title bar would. A press that a control inside an area takes (a button, an edit field, a grid
// cell, a menu title) stays that control's.
class WindowDrag final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowDrag)

public:
    // Hands the move to the window system; false when it cannot (no window manager that offers
    // it), and the window then follows the mouse until the button is released.
    using SystemMove = std::function<bool(QWidget* window)>;

    // Presses on `window`'s own background move it.
    explicit WindowDrag(QWidget* window, QObject* parent = nullptr);
    ~WindowDrag() override;

    // Presses on `area` move the window too. An item view counts only where it shows no item,
    // a menu bar only where it shows no menu.
    void addArea(QWidget* area);
    void setSystemMove(SystemMove move) { m_systemMove = std::move(move); }

    // The press handler of the window and its areas; true when it moves the window.
    bool FormMouseDown(QWidget* area, const QMouseEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    SystemMove m_systemMove;
    QPointer<QWidget> m_dragArea; // moving by hand: the area that took the press
    QPoint m_grabOffset;          // the mouse's place within the window frame
};
