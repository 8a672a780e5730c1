/*
 * Moves a window when a press lands on its background or on an added area. The event filter hands
 * every press to FormMouseDown, which leaves presses on item-view items and menu-bar actions to
 * those controls, then asks the window system to take over the move. Only when that is refused
 * does it remember the pressed area and the grab offset: later moves over that area reposition the
 * window by hand, and the release ends the drag.
 */
#include "WindowDrag.h"

#include <QAbstractItemView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {

// False both when the widget has no native window yet and when the platform declines the move.
bool startSystemMove(QWidget* window) {
    QWindow* handle = window->windowHandle();
    return handle && handle->startSystemMove();
}

} // namespace

WindowDrag::WindowDrag(QWidget* window, QObject* parent)
    : QObject(parent), m_window(window), m_systemMove(&startSystemMove) {
    window->installEventFilter(this);
}

WindowDrag::~WindowDrag() = default;

void WindowDrag::addArea(QWidget* area) {
    // An item view's items lie on its viewport, which gets the presses.
    if (auto* view = qobject_cast<QAbstractItemView*>(area))
        view->viewport()->installEventFilter(this);
    else
        area->installEventFilter(this);
}

bool WindowDrag::FormMouseDown(QWidget* area, const QMouseEvent& event) {
    const QPoint at = event.position().toPoint();
    if (auto* view = qobject_cast<QAbstractItemView*>(area->parentWidget());
        view && view->viewport() == area && view->indexAt(at).isValid())
        return false;
    if (auto* bar = qobject_cast<QMenuBar*>(area); bar && bar->actionAt(at))
        return false;
    if (m_systemMove && m_systemMove(m_window))
        return true;
    m_dragArea = area;
    // The press's distance from the frame's top-left corner. For example, a press at global
    // (500,300) on a frame at (400,250) gives (100,50), and a later move to (510,320) puts the
    // frame at (410,270).
    m_grabOffset = event.globalPosition().toPoint() - m_window->frameGeometry().topLeft();
    return true;
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType())
        return false;
    auto* area = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return FormMouseDown(area, *static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        // Only the area that took the press moves the window. m_dragArea is a QPointer, so it
        // reads null once that widget is deleted.
        if (m_dragArea && area == m_dragArea) {
            const auto* move = static_cast<QMouseEvent*>(event);
            m_window->move(move->globalPosition().toPoint() - m_grabOffset);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (m_dragArea && area == m_dragArea) {
            m_dragArea.clear();
            return true;
        }
        return false;
    default:
        return false;
    }
}
