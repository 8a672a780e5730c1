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
    void addAccount();         // "ADD"
    void reloadAddPage();      // "reload" of "Add"
    void changePassword();     // "change Pass"
    void reloadPasswordPage(); // "reload" of "Resetpass"
    void deleteAccount();      // "delete"
    void accountChosen();
    void passwordPageShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::AccountsWindow> m_ui;
};
