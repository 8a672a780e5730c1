#pragma once

class QWidget;

// Gives every named control under `root` (and `root` itself) the accessible name a person reads
// and keeps its internal name as the accessible description, so UI automation still finds it:
// - windows, buttons, labels, group boxes and number displays: their own live text (title,
//   caption or text; the accessible name is left empty, so the accessibility layer reads the
//   text as it is now);
// - edit fields, spin boxes, combo boxes and memos: the label that is their buddy, or the label
//   just before them in their layout, which then becomes their buddy;
// - everything else, labels that hold a picture, and the cases above that have no text: the
//   caption the form gave it as its description, else its tooltip.
// Actions get their text (without '&') and their name in the same two properties. Running it
// again (after controls were added or texts changed) gives the same names.
void applyReadableNames(QWidget* root);

// Makes the application give every window, message boxes included, its readable names each time
// the window is shown, so that no window has to ask for them. The filter belongs to the
// application; later calls do nothing.
void installReadableNames();

// What a screen reader says for `widget` now.
class QString;
QString readableName(const QWidget* widget);
