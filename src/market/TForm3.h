#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TForm3;
}

// The data-source window: scans the Stock folder into a list of codes the user may edit, and
// saves the list to datalist.txt. Stays on top, centred, without caption buttons; hidden until
// shown, and hidden again after a save.
class TForm3 final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm3)

public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    // Scan: appends the codes of the Stock folder to the list; the button stays disabled until
    // the list is saved or the window is shown again.
    void btn1Click();
    // Save: writes the list to datalist.txt, reports the outcome, hides the window.
    void btn2Click();

protected:
    // FormShow: an empty list and the scan button enabled.
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    std::unique_ptr<Ui::TForm3> m_ui;
};
