#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
namespace Ui {
class ReasonViewer;
}

// The reason viewer: a separate window, kept on top, without caption buttons, 1002 x 675 inside,
// centred on the main window each time it is shown. The chart picture of the trade fills the
// left (img1, stretched), the typed reason the right (mmo1, 204 wide). Created once with the
// main window and reused for every double-click on the journal grid; it keeps its last text,
// picture and caption while hidden. Esc hides it.
class ReasonViewer final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReasonViewer)

public:
    // `mainWindow` owns the viewer and is the window it is centred on; it may be null.
    explicit ReasonViewer(QWidget* mainWindow = nullptr);
    ~ReasonViewer() override;

    // Clears the text box, then adds an empty line and "reason：" + `reason`.
    void showReason(const QString& reason);
    // Shows AppDir() + `tplj` (a path relative to the program folder; '\' counts as '/') and
    // makes its full path the caption. A missing file or an empty `tplj` leaves the caption and
    // draws the not-found text in red at (100, 100) of an empty picture instead. A file that
    // exists but cannot be read is reported as an error.
    void ShowTradePicture(const QString& tplj);

    QLabel* img1() const;
    QPlainTextEdit* mmo1() const;

    // The text drawn when a trade's picture is missing, as it stands (the "+#13+" included).
    static QString missingPictureText();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void drawMissingPicture();

    std::unique_ptr<Ui::ReasonViewer> m_ui;
    QWidget* m_mainWindow;
};
