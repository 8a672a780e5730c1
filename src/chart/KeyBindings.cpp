#include "KeyBindings.h"

#include <QKeyEvent>
#include <QWidget>

KeyCommand keyCommand(int key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
    case Qt::Key_Escape:
        return KeyCommand::FitWindow;
    case Qt::Key_Up:
        return KeyCommand::CandleStepUp;
    case Qt::Key_Down:
        return KeyCommand::CandleStepDown;
    case Qt::Key_Left:
        return KeyCommand::ScrollBack;
    case Qt::Key_Right:
        return KeyCommand::ScrollForward;
    default:
        break;
    }
    if (!modifiers.testFlag(Qt::ControlModifier))
        return KeyCommand::None;
    switch (key) {
    case Qt::Key_B:
        return KeyCommand::Buy;
    case Qt::Key_S:
        return KeyCommand::Sell;
    case Qt::Key_P:
        return KeyCommand::Play;
    case Qt::Key_N:
        return KeyCommand::Next;
    default:
        return KeyCommand::None;
    }
}

KeyBindings::KeyBindings(QWidget* window, KeyActions actions, QObject* parent)
    : QObject(parent), m_window(window), m_actions(std::move(actions)) {}

KeyBindings::~KeyBindings() = default;

bool KeyBindings::FormKeyDown(const QKeyEvent& event) {
    const std::function<void()>* handler = nullptr;
    switch (keyCommand(event.key(), event.modifiers())) {
    case KeyCommand::None:
        return false;
    case KeyCommand::Buy:
        handler = &m_actions.buy;
        break;
    case KeyCommand::Sell:
        handler = &m_actions.sell;
        break;
    case KeyCommand::Play:
        handler = &m_actions.play;
        break;
    case KeyCommand::Next:
        handler = &m_actions.next;
        break;
    case KeyCommand::FitWindow:
        handler = &m_actions.fitWindow;
        break;
    case KeyCommand::CandleStepUp:
        handler = &m_actions.candleStepUp;
        break;
    case KeyCommand::CandleStepDown:
        handler = &m_actions.candleStepDown;
        break;
    case KeyCommand::ScrollBack:
        handler = &m_actions.scrollBack;
        break;
    case KeyCommand::ScrollForward:
        handler = &m_actions.scrollForward;
        break;
    }
    if (*handler)
        (*handler)();
    return true;
}

bool KeyBindings::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
        !watched->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    if (receiver->window() != m_window)
        return false; // another window: a dialog, a popup menu, the login window
    if (event->type() == QEvent::KeyRelease) {
        // Keys typed into a message box that a handler opened do not count: the press that
        // opened it may still be on its way up when the box closes.
        m_press = nullptr;
        return false;
    }
    // The same press climbing from the control to its parents: acted on already. A new press can
    // reuse the address of the last one, but it starts at a control, not above the last receiver.
    const bool climbing = event == m_press && m_lastReceiver && receiver != m_lastReceiver &&
                          receiver->isAncestorOf(m_lastReceiver);
    m_press = event;
    m_lastReceiver = receiver;
    if (!climbing)
        FormKeyDown(*static_cast<QKeyEvent*>(event));
    return false; // the control still gets the key
}
