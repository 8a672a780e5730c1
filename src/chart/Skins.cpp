/*
 * Builds the application's style sheet from one of three colour sets and keeps track of which skin
 * is in force. skinStyleSheet fills the markers %1 to %10 of a single sheet template with a skin's
 * ten colours, and nextSkin steps through the cycle of skins. Skins puts a sheet into effect
 * through its Apply callback as soon as it is built. Afterwards it moves to the next skin each
 * time the given action fires, and it emits changed on every setIndex call.
 */
#include "Skins.h"

#include <QAction>
#include <QApplication>

namespace {

// The colours a skin is made of; the sheet below places them.
struct SkinColours {
    // The field order matches the sheet's markers: window fills %1, text fills %2, and so on up to
    // accentText, which fills %10.
    const char* window;     // window and page backgrounds
    const char* text;       // ordinary text
    const char* panel;      // group boxes, the menu bar, the status bar
    const char* field;      // edit fields, lists, the grid
    const char* fieldText;  // text in fields
    const char* button;     // button face
    const char* buttonEdge; // button and frame edges
    const char* hover;      // a button or item under the mouse
    const char* accent;     // selection, checked tabs, titles
    const char* accentText; // text on the accent colour
};

// Widgets that paint themselves (the charts, the login picture) are left alone: only standard
// controls are named.
const char* const kSheet = R"(
QMainWindow, QDialog, QTabWidget > QWidget, QStackedWidget > QWidget { background-color: %1; color: %2; }
QLabel, QCheckBox, QRadioButton { color: %2; background: transparent; }
QCheckBox::indicator, QRadioButton::indicator { width: 11px; height: 11px; border: 1px solid %7;
                                                background-color: %4; }
QRadioButton::indicator { border-radius: 6px; }
QCheckBox::indicator:checked, QRadioButton::indicator:checked { background-color: %9; border: 3px solid %4;
                                                                outline: 1px solid %7; }
QGroupBox { background-color: %3; color: %2; border: 1px solid %7; border-radius: 4px;
            margin-top: 14px; padding-top: 4px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: %9; }
QMenuBar { background-color: %3; color: %2; }
QMenuBar::item:selected, QMenu::item:selected { background-color: %9; color: %10; }
QMenu { background-color: %4; color: %5; border: 1px solid %7; }
QMenu::item:checked { font-weight: bold; }
QStatusBar { background-color: %3; color: %2; }
QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox, QDateEdit {
    background-color: %4; color: %5; border: 1px solid %7; border-radius: 2px;
    selection-background-color: %9; selection-color: %10; }
QLineEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled { color: %7; }
QComboBox QAbstractItemView { background-color: %4; color: %5; selection-background-color: %9; }
QPushButton { background-color: %6; color: %2; border: 1px solid %7; border-radius: 3px; padding: 2px 4px; }
QPushButton:hover { background-color: %8; }
QPushButton:pressed { background-color: %9; color: %10; }
QPushButton:disabled { color: %7; }
QTabWidget::pane { border: 1px solid %7; }
QTabBar::tab { background-color: %6; color: %2; border: 1px solid %7; padding: 3px 8px; }
QTabBar::tab:selected { background-color: %9; color: %10; }
QTableView { background-color: %4; color: %5; gridline-color: %7;
             selection-background-color: %9; selection-color: %10; }
QHeaderView::section { background-color: %6; color: %2; border: 1px solid %7; padding: 2px; }
QLCDNumber { background-color: %4; color: %9; }
QToolTip { background-color: %4; color: %5; border: 1px solid %7; }
)";

// The row index is the skin number that Skins keeps and that skinStyleSheet takes.
constexpr SkinColours kSkins[kSkinCount] = {
    // 0: dark
    {"#1f2329", "#e6e6e6", "#2a2f37", "#14171b", "#f0f0f0", "#353b45", "#596273", "#465061", "#d9822b",
     "#101010"},
    // 1: light
    {"#f2f2f0", "#1e1e1e", "#e4e6ea", "#ffffff", "#101010", "#e9ebef", "#9aa3b0", "#d5dce8", "#2f6fd0",
     "#ffffff"},
    // 2: jade
    {"#dcefe6", "#12332a", "#c6e3d6", "#f5fbf8", "#0c2a21", "#b5d9c9", "#5f9c84", "#9fd0ba", "#1d7a5a",
     "#ffffff"},
};

} // namespace

int nextSkin(int skin) {
    // Only 0 and 1 move forward, so nextSkin(1) gives 2, while nextSkin(2) and nextSkin(-5) both
    // give 0.
    return skin >= 0 && skin < kSkinCount - 1 ? skin + 1 : 0;
}

QString skinStyleSheet(int skin) {
    // Any out-of-range number falls back to kDefaultSkin, so skinStyleSheet(7) returns the same
    // text as skinStyleSheet(1).
    const SkinColours& c = kSkins[skin >= 0 && skin < kSkinCount ? skin : kDefaultSkin];
    // The first arg call replaces the nine lowest distinct markers, %1 to %9, and leaves %10 in
    // place. The second call then fills the lowest marker still present, which is %10, with
    // accentText.
    return QString::fromLatin1(kSheet)
        .arg(QLatin1String(c.window), QLatin1String(c.text), QLatin1String(c.panel), QLatin1String(c.field),
             QLatin1String(c.fieldText), QLatin1String(c.button), QLatin1String(c.buttonEdge),
             QLatin1String(c.hover), QLatin1String(c.accent))
        .arg(QLatin1String(c.accentText));
}

Skins::Skins(QAction* N28, QObject* parent, Apply apply) : QObject(parent), m_apply(std::move(apply)) {
    // An empty callback means the sheet is set on the whole application, so windows created later
    // also take it.
    if (!m_apply)
        m_apply = [](const QString& sheet) { qApp->setStyleSheet(sheet); };
    if (N28)
        connect(N28, &QAction::triggered, this, &Skins::switchSkin);
    // m_index starts at kDefaultSkin, so the light sheet is in force before any setIndex or
    // switchSkin call.
    m_apply(skinStyleSheet(m_index));
}

Skins::~Skins() = default;

void Skins::setIndex(int skin) {
    // The sheets are compared rather than the numbers. Going from 1 to 7 re-applies nothing,
    // because 7 looks like the default skin, yet m_index still becomes 7.
    const bool lookChanges = skinStyleSheet(skin) != skinStyleSheet(m_index);
    m_index = skin;
    if (lookChanges)
        m_apply(skinStyleSheet(skin));
    // changed fires even when the number and the look stay the same.
    emit changed(skin);
}
