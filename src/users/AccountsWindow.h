#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class AccountsWindow;
}

// The account window: adds accounts, changes a password, and lets "admin" delete an account with
// its journal and equity rows. Made once at start-up, shown without blocking its opener
// (ShowAccountWindow in the program's menu commands).
class AccountsWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccountsWindow)

public:
    explicit AccountsWindow(QWidget* parent = nullptr);
    ~AccountsWindow() override;

    // Event handlers, public so that tests can run them.
    void Button1Click(); // "ADD"
    void Button2Click(); // "reload" of "Add"
    void Button3Click(); // "change Pass"
    void Button4Click(); // "reload" of "Resetpass"
    void Button6Click(); // "delete"
    void Edit1Change();
    void TabResetpassShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::AccountsWindow> m_ui;
};
