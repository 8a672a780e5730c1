#include "AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

namespace {

bool isField(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

QLabel* buddyLabelOf(const QWidget* field) {
    const QWidget* parent = field->parentWidget();
    if (!parent)
        return nullptr;
    for (QLabel* label : parent->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (label->buddy() == field)
            return label;
    return nullptr;
}

// The layout that holds `w` directly, searched from its parent's layout down.
QLayout* layoutHolding(QLayout* layout, const QWidget* w) {
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w)
            return layout;
        if (QLayout* found = layoutHolding(item->layout(), w))
            return found;
    }
    return nullptr;
}

// A label without a buddy placed just before `field`: to its left in a grid row, its label in a
// form, the item before it in a row or column.
QLabel* labelBeside(const QWidget* field) {
    const QWidget* parent = field->parentWidget();
    QLayout* layout = parent ? layoutHolding(parent->layout(), field) : nullptr;
    if (!layout)
        return nullptr;
    QWidget* candidate = nullptr;
    const int index = layout->indexOf(field);
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        candidate = form->labelForField(const_cast<QWidget*>(field));
    } else if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        if (column > 0)
            if (QLayoutItem* item = grid->itemAtPosition(row, column - 1))
                candidate = item->widget();
    } else if (qobject_cast<QBoxLayout*>(layout) && index > 0) {
        candidate = layout->itemAt(index - 1)->widget();
    }
    auto* label = qobject_cast<QLabel*>(candidate);
    return label && !label->buddy() && !label->text().isEmpty() ? label : nullptr;
}

// Whether the label is there for a picture: it holds one, or scales its contents to fill its
// area, which only a picture does. A picture is read by its caption.
bool showsPicture(const QLabel* label) {
    return label->text().isEmpty() && (!label->pixmap().isNull() || label->hasScaledContents());
}

// Whether the widget shows a text of its own that the accessibility layer reads live.
bool hasOwnText(QWidget* w) {
    if (w->isWindow() && !w->windowTitle().isEmpty())
        return true;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return !b->text().isEmpty();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return !g->title().isEmpty();
    if (auto* label = qobject_cast<QLabel*>(w))
        return !showsPicture(label);
    if (qobject_cast<QLCDNumber*>(w))
        return true;
    if (isField(w)) {
        if (buddyLabelOf(w))
            return true;
        if (QLabel* label = labelBeside(w)) {
            label->setBuddy(w);
            return true;
        }
    }
    return false;
}

QString withoutAmpersands(QString text) {
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// Where a control's caption from its form is kept once its description holds its internal name.
constexpr char kCaption[] = "readableCaption";

// Gives each window its readable names whenever it is shown.
class ReadableNamesFilter final : public QObject {
public:
    static constexpr char kName[] = "readableNamesFilter";
    explicit ReadableNamesFilter(QObject* parent) : QObject(parent) { setObjectName(QLatin1String(kName)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            // Menus, tooltips and drop-down lists belong to a window that was named as a whole.
            auto* w = static_cast<QWidget*>(watched);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && type != Qt::Popup && type != Qt::ToolTip)
                applyReadableNames(w);
        }
        return false;
    }
};

} // namespace

void installReadableNames() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app ||
        app->findChild<QObject*>(QLatin1String(ReadableNamesFilter::kName), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new ReadableNamesFilter(app));
}

void applyReadableNames(QWidget* root) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        const QString name = w->objectName();
        // Qt's own parts (the tab bars' scroll buttons, "qt_" widgets) are not the form's.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || qobject_cast<QTabBar*>(w->parent()))
            continue;
        // The form's description holds the caption until the names are given; the first run
        // keeps it aside, so that later runs (each showing of the window) still have it.
        QVariant kept = w->property(kCaption);
        if (!kept.isValid()) {
            kept = w->accessibleDescription() != name ? w->accessibleDescription()
                   : w->accessibleName() != name      ? w->accessibleName()
                                                      : QString();
            w->setProperty(kCaption, kept);
        }
        const QString caption = kept.toString();
        w->setAccessibleDescription(name);
        if (hasOwnText(w))
            w->setAccessibleName(QString());
        else if (!caption.isEmpty())
            w->setAccessibleName(caption);
        else
            w->setAccessibleName(w->toolTip().trimmed());
    }
    for (QAction* a : root->findChildren<QAction*>()) {
        if (a->objectName().isEmpty() || a->isSeparator())
            continue;
        a->setProperty("accessibleName", withoutAmpersands(a->text()));
        a->setProperty("accessibleDescription", a->objectName());
    }
}

QString readableName(const QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
    return iface ? iface->text(QAccessible::Name) : QString();
}
