#pragma once

#include <QWidget>

#include <memory>

class QLineEdit;

namespace Ui {
class LoginWindow;
}

// Makes a password box show "*" for each character whatever the platform style's own mask is;
// the account window's password boxes use it too.
void ShowStarsInPasswordBox(QLineEdit* box);

// The login window: the first window of the program; its "Exit" ends the program.
//
// Hand-over on a successful login, in this order:
//   1. sets UserName() (CurrentUser.h) to the name as typed;
//   2. emits mainWindowRequested(): connect it (directly) to the main window's show(), whose show
//      handler loads the settings of UserName();
//   3. hides itself;
//   4. emits loggedIn(userName): put the name into the main window's account-name box.
// "AddUser" asks for the account window (accountWindowRequested), the version label for the
// maker's page (makerPageRequested); the program connects them to its menu commands.
class LoginWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginWindow)

public:
    // Reads the remembered name, password and "RemberMe" state from config.ini and at once
    // applies the remember rule to them (config.ini is written only if that changes it).
    explicit LoginWindow(QWidget* parent = nullptr);
    ~LoginWindow() override;

    // The name box's text.
    QString enteredUserName() const;

    // Event handlers, public so that the main window and tests can run them.
    void logIn();
    void closeLogin();
    void openAccounts();
    void rememberClicked();
    void openMakerPage();

signals:
    void mainWindowRequested();
    void loggedIn(const QString& userName);
    void accountWindowRequested();
    void makerPageRequested();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Writes the three keys when config.ini holds other values for them; false (the error shown)
    // when it cannot be written.
    bool applyRememberRule();
    void fillUserList();

    std::unique_ptr<Ui::LoginWindow> m_ui;
};
