/*
 * Runs the account window, which has an add page and a password page. Each button handler checks
 * its boxes, queries Database, and reports with a message; a lookup or store error is shown and
 * ends the handler. Passwords are only ever passed on as PasswordDigest values. The name list on
 * the password page is refilled when that tab becomes current while the window is visible, or when
 * the window is shown by the program with that tab current.
 */
#include "AccountsWindow.h"

#include "ui_AccountsWindow.h"

#include "CurrentUser.h"
#include "Database.h"
#include "Dialogs.h"
#include "LoginWindow.h"
#include "PasswordDigest.h"
#include "ShortGuid.h"
#include "UserName.h"
#include "UserRecord.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

AccountsWindow::AccountsWindow(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::AccountsWindow>()) {
    m_ui->setupUi(this);
    // All four password boxes hide what is typed.
    for (QLineEdit* box : {m_ui->edtPass, m_ui->EdtPass2, m_ui->Edit2, m_ui->Edit3})
        ShowStarsInPasswordBox(box);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(m_ui->Button1, &QPushButton::clicked, this, &AccountsWindow::addAccount);
    connect(m_ui->Button2, &QPushButton::clicked, this, &AccountsWindow::reloadAddPage);
    connect(m_ui->Button3, &QPushButton::clicked, this, &AccountsWindow::changePassword);
    connect(m_ui->Button4, &QPushButton::clicked, this, &AccountsWindow::reloadPasswordPage);
    connect(m_ui->Button6, &QPushButton::clicked, this, &AccountsWindow::deleteAccount);
    connect(m_ui->Edit1, &QComboBox::editTextChanged, this, &AccountsWindow::accountChosen);
    connect(m_ui->PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        // The isVisible check skips tab changes made before the window is shown; showEvent loads
        // the list then.
        if (m_ui->PageControl1->currentWidget() == m_ui->TabResetpass && isVisible())
            passwordPageShown();
    });
}

AccountsWindow::~AccountsWindow() = default;

void AccountsWindow::showEvent(QShowEvent* event) {
    // Restoring a minimised window is not a new showing.
    if (!event->spontaneous() && m_ui->PageControl1->currentWidget() == m_ui->TabResetpass)
        passwordPageShown();
    QWidget::showEvent(event);
}

// The checks run in this order: an empty name is ignored without a message, then the name's
// format, the lookup, whether the name is taken, and finally the two passwords.
void AccountsWindow::addAccount() {
    const QString name = m_ui->EditName->text();
    if (name.isEmpty())
        return;
    // A name config.ini cannot hold as its section is refused before anything is looked up.
    if (const QString problem = userNameProblem(name); !problem.isEmpty()) {
        ShowMessage(problem);
        m_ui->EditName->setFocus();
        return;
    }
    const DbResult<bool> taken = Database::instance().userExists(name);
    if (!taken) {
        ShowError(taken.error());
        return;
    }
    if (*taken) {
        ShowMessage(QStringLiteral("用户名已存在，请重新输入！"));
        m_ui->EditName->setFocus();
        return;
    }
    if (m_ui->edtPass->text() != m_ui->EdtPass2->text() || m_ui->edtPass->text().isEmpty()) {
        ShowMessage(QStringLiteral("请确认两次输入密码一致且不为空！"));
        // A mismatch clears both password boxes so they are typed again.
        m_ui->edtPass->clear();
        m_ui->EdtPass2->clear();
        return;
    }
    UserRecord user(Database::instance());
    user.userName = name;
    user.password = PasswordDigest(m_ui->edtPass->text());
    // Each new account gets a fresh guid.
    user.guid = ShortGuid();
    user.zzc = QStringLiteral("10000");
    if (const DbStatus inserted = user.InsertUser(); !inserted) {
        ShowError(inserted.error());
        return;
    }
    ShowMessage(QStringLiteral("添加账户成功！"));
}

void AccountsWindow::reloadAddPage() {
    m_ui->edtPass->clear();
    m_ui->EdtPass2->clear();
    m_ui->EditName->clear();
    m_ui->EditName->setFocus();
}

void AccountsWindow::passwordPageShown() {
    QComboBox* box = m_ui->Edit1;
    // Blocking signals stops the clear and refill from firing editTextChanged, which would run
    // accountChosen and move the focus.
    const QSignalBlocker block(box);
    box->clear();
    box->clearEditText();
    const DbResult<QStringList> names = Database::instance().userNames();
    if (!names) {
        ShowError(names.error());
        return;
    }
    box->addItems(*names);
    // The first name is chosen when there is one; -1 leaves the selection empty.
    box->setCurrentIndex(names->isEmpty() ? -1 : 0);
}

void AccountsWindow::accountChosen() {
    // Any change to the chosen name clears both password boxes.
    m_ui->Edit2->clear();
    m_ui->Edit3->clear();
    m_ui->Edit2->setFocus();
}

void AccountsWindow::reloadPasswordPage() {
    m_ui->Edit2->clear();
    m_ui->Edit3->clear();
    m_ui->Edit1->setFocus();
}

void AccountsWindow::changePassword() {
    const QString name = m_ui->Edit1->currentText();
    // The old password is checked by its digest, and a lookup error is kept apart from a simple
    // mismatch.
    const DbResult<bool> right =
        Database::instance().credentialsMatch(name, PasswordDigest(m_ui->Edit2->text()));
    if (!right) {
        ShowError(right.error());
        return;
    }
    if (!*right) {
        ShowMessage(QStringLiteral("原密码不对！"));
        return;
    }
    if (const DbStatus stored = Database::instance().setPassword(name, PasswordDigest(m_ui->Edit3->text()));
        !stored) {
        ShowError(stored.error());
        return;
    }
    // The new password is never shown in clear text.
    ShowMessage(QStringLiteral("密码已修改"));
}

void AccountsWindow::deleteAccount() {
    const QString name = m_ui->Edit1->currentText();
    // Only a logged-in "admin" may delete, and never the "admin" account itself; the user is asked
    // to confirm before anything is deleted.
    if (!HoldsDeleteRight() || name == QLatin1String("admin")) {
        ShowMessage(QStringLiteral("权限不够！"));
        return;
    }
    if (!AskOkCancel(QStringLiteral("确认删除？"), QStringLiteral("提示")))
        return;
    if (const DbStatus deleted = Database::instance().deleteUser(name); !deleted) {
        ShowError(deleted.error());
        return;
    }
    ShowMessage(QStringLiteral("成功删除！"));
}
