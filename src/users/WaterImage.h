#pragma once

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QTimer>
#include <QWidget>

// The login window's animated background: a gradient with rings spreading like ripples on water.
// A ring starts now and then by itself and wherever the mouse moves or presses. The timer runs
// only while the widget is visible, and the gradient is painted once per size.
class WaterImage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WaterImage)

public:
    explicit WaterImage(QWidget* parent = nullptr);

    // Starts a ring at p (widget coordinates).
    void addRipple(QPointF p);
    int rippleCount() const { return int(m_ripples.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void tick();

    struct Ripple {
        QPointF centre;
        int age; // ticks since it started
    };
    QList<Ripple> m_ripples;
    QPixmap m_background;
    QTimer m_timer;
    int m_ticks = 0;
    qint64 m_lastMouseRipple = 0;
};
