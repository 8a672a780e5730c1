#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWidget;

// What a key of the main window does.
enum class KeyCommand {
    None,
    Buy,
    Sell,
    Play,
    Next,
    FitWindow,
    CandleStepUp,
    CandleStepDown,
    ScrollBack,
    ScrollForward
};

// The command of a key press: Ctrl with B, S, P or N whatever other modifiers are held; Esc and
// the four arrow keys with any modifiers.
KeyCommand keyCommand(int key, Qt::KeyboardModifiers modifiers);

// The handlers the keys reach; an empty one is skipped.
struct KeyActions {
    std::function<void()> buy;            // placeBuy, also while the button is disabled
    std::function<void()> sell;           // placeSell
    std::function<void()> play;           // toggleAutoplay
    std::function<void()> next;           // nextStep
    std::function<void()> fitWindow;      // Esc
    std::function<void()> candleStepUp;   // Up
    std::function<void()> candleStepDown; // Down
    std::function<void()> scrollBack;     // Left: one bar back
    std::function<void()> scrollForward;  // Right: one bar forward
};

// The main window's look at every key before the control with the focus: installed on the
// application, it acts on key presses meant for any control of `window` and then lets the key go
// on to that control. A press that no control takes travels up to the window, and the application
// sees it again at each step: it acts once, at the first.
class KeyBindings final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyBindings)

public:
    KeyBindings(QWidget* window, KeyActions actions, QObject* parent = nullptr);
    ~KeyBindings() override;

    // Runs the key's command; false when the key has none.
    bool FormKeyDown(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    KeyActions m_actions;
    // The press being delivered and the control that saw it last, to know it on its way up.
    const QEvent* m_press = nullptr;
    QPointer<QWidget> m_lastReceiver;
};
