/*
 * Paints a cached gradient with fading oval rings over it, driven by a 40 ms timer. Rings are
 * added by addRipple, which is called on mouse presses, on throttled mouse moves and on every 35th
 * tick. tick ages the rings and drops the dead ones, and paintEvent draws each ring from its age.
 * resizeEvent clears the cached gradient so that the next paint rebuilds it at the new size.
 */
#include "WaterImage.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>

namespace {
constexpr int kTickMs = 40;
constexpr int kLifeTicks = 60;       // a ring fades out over 2.4 s
constexpr int kAutoRippleTicks = 35; // a ring by itself every 1.4 s
constexpr int kMaxRipples = 24;      // keeps painting cheap however fast the mouse moves
} // namespace

WaterImage::WaterImage(QWidget* parent) : QWidget(parent) {
    // The pixmap covers every pixel, so Qt does not need to clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events arrive even when no button is held.
    setMouseTracking(true);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &WaterImage::tick);
}

void WaterImage::addRipple(QPointF p) {
    // Rings are appended in start order, so at 24 rings the oldest is dropped first.
    if (m_ripples.size() >= kMaxRipples)
        m_ripples.removeFirst();
    m_ripples.append({p, 0});
    update();
}

void WaterImage::tick() {
    for (Ripple& r : m_ripples)
        ++r.age;
    // A ring is drawn from age 0 to 60 and dropped once it reaches 61.
    m_ripples.removeIf([](const Ripple& r) { return r.age > kLifeTicks; });
    // Ticks 35, 70 and so on add a ring at a random point; this is skipped while the widget has no
    // area.
    if (++m_ticks % kAutoRippleTicks == 0 && width() > 0 && height() > 0) {
        auto* rng = QRandomGenerator::global();
        addRipple(QPointF(rng->bounded(width()), rng->bounded(height())));
    }
    update();
}

void WaterImage::resizeEvent(QResizeEvent* event) {
    m_background = QPixmap();
    QWidget::resizeEvent(event);
}

void WaterImage::paintEvent(QPaintEvent*) {
    if (m_background.size() != size()) {
        m_background = QPixmap(size());
        QPainter bg(&m_background);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0.0, QColor(18, 64, 110));
        g.setColorAt(0.55, QColor(40, 120, 170));
        g.setColorAt(1.0, QColor(120, 190, 215));
        bg.fillRect(rect(), g);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    for (const Ripple& r : m_ripples) {
        // t runs from 0 to 1. At age 30 the radius is 6 + 70 = 76, the height is 76 × 0.45 = 34.2
        // and alpha is 75.
        const double t = double(r.age) / kLifeTicks;
        const double radius = 6 + 140 * t;
        const int alpha = int(150 * (1 - t));
        p.setPen(QPen(QColor(255, 255, 255, alpha), 2));
        p.drawEllipse(r.centre, radius, radius * 0.45);
        p.setPen(QPen(QColor(255, 255, 255, alpha / 2), 1));
        p.drawEllipse(r.centre, radius * 0.7, radius * 0.7 * 0.45);
    }
}

void WaterImage::showEvent(QShowEvent* event) {
    m_timer.start();
    QWidget::showEvent(event);
}

void WaterImage::hideEvent(QHideEvent* event) {
    m_timer.stop();
    QWidget::hideEvent(event);
}

void WaterImage::mouseMoveEvent(QMouseEvent* event) {
    // One ring per 120 ms of movement, not one per mouse event.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // m_lastMouseRipple starts at 0, so the first move always starts a ring.
    if (now - m_lastMouseRipple >= 120) {
        m_lastMouseRipple = now;
        addRipple(event->position());
    }
    QWidget::mouseMoveEvent(event);
}

void WaterImage::mousePressEvent(QMouseEvent* event) {
    addRipple(event->position());
    QWidget::mousePressEvent(event);
}
