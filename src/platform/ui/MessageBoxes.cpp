/*
 * Shows the installed Dialogs texts as modal QMessageBox boxes, titled with the application's
 * display name unless a confirmation brings its own caption.
 */
#include "MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QString title() {
    return QApplication::applicationDisplayName();
}
} // namespace

QWidget* MessageBoxes::parent() const {
    QWidget* w = m_parent;
    // m_parent is a QPointer, so a deleted window reads as null; a hidden or deleted window gives
    // the active window instead.
    return w && w->isVisible() ? w : QApplication::activeWindow();
}

void MessageBoxes::information(const QString& text) {
    QMessageBox::information(parent(), title(), text);
}

bool MessageBoxes::question(const QString& text) {
    // No is the default button, so pressing Enter does not agree by accident.
    return QMessageBox::question(parent(), title(), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

bool MessageBoxes::confirm(const QString& text, const QString& caption, bool warning) {
    const QString shown = caption.isEmpty() ? title() : caption;
    const auto buttons = QMessageBox::Ok | QMessageBox::Cancel;
    // Both boxes make Cancel the default, so only an explicit OK returns true.
    const auto answer = warning ? QMessageBox::warning(parent(), shown, text, buttons, QMessageBox::Cancel)
                                : QMessageBox::question(parent(), shown, text, buttons, QMessageBox::Cancel);
    return answer == QMessageBox::Ok;
}

void MessageBoxes::error(const QString& text) {
    QMessageBox::critical(parent(), title(), text);
}
