#include "LoginWindow.h"

#include "ui_LoginWindow.h"

#include "AppDir.h"
#include "CurrentUser.h"
#include "Database.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "PasswordDigest.h"
#include "Scramble.h"
#include "Settings.h"
#include "Shell.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QShowEvent>

namespace {
// The application's style with "*" as the password mask.
class StarMaskStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The keys of the login window, as config.ini gives them back.
struct Remembered {
    QString name;
    QString password; // scrambled; empty when not remembered
    bool remember = false;
    bool operator==(const Remembered&) const = default;
};

Remembered readRemembered(const IniFile& ini) {
    return {readSystemText(ini, SystemKey::LoginName), readSystemText(ini, SystemKey::LoginPassword),
            readSystemBool(ini, SystemKey::RememberPassword, false)};
}

void writeRemembered(IniFile& ini, const Remembered& r) {
    writeSystemText(ini, SystemKey::LoginName, r.name);
    writeSystemText(ini, SystemKey::LoginPassword, r.password);
    writeSystemBool(ini, SystemKey::RememberPassword, r.remember);
}

} // namespace

void ShowStarsInPasswordBox(QLineEdit* box) {
    // One style for every box, owned by the application so that it outlives the windows.
    static QPointer<StarMaskStyle> style;
    if (!style) {
        style = new StarMaskStyle;
        style->setParent(QCoreApplication::instance());
    }
    box->setEchoMode(QLineEdit::Password);
    box->setStyle(style);
}

LoginWindow::LoginWindow(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::LoginWindow>()) {
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(622, 391);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_ui->Label2->setText(QGuiApplication::applicationDisplayName() + u'\n' + QStringLiteral("Version：") +
                          FileVersionText());
    m_ui->Label2->installEventFilter(this);
    ShowStarsInPasswordBox(m_ui->edtPass);

    connect(m_ui->btnLogin, &QPushButton::clicked, this, &LoginWindow::logIn);
    connect(m_ui->edtPass, &QLineEdit::returnPressed, this, &LoginWindow::logIn);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &LoginWindow::closeLogin);
    connect(m_ui->btnAddUser, &QPushButton::clicked, this, &LoginWindow::openAccounts);
    connect(m_ui->ckName, &QCheckBox::clicked, this, &LoginWindow::rememberClicked);

    const Remembered stored = readRemembered(IniFile(settingsPath()));
    m_ui->EditName->setEditText(stored.name);
    m_ui->edtPass->setText(UnscrambleText(stored.password));
    m_ui->ckName->setChecked(stored.remember);
    // Setting the box counts as a click on it: a password kept without the tick is forgotten.
    applyRememberRule();
}

LoginWindow::~LoginWindow() = default;

QString LoginWindow::enteredUserName() const {
    return m_ui->EditName->currentText();
}

bool LoginWindow::applyRememberRule() {
    const Remembered wanted{m_ui->EditName->currentText(),
                            m_ui->ckName->isChecked() ? ScrambleText(m_ui->edtPass->text()) : QString(),
                            m_ui->ckName->isChecked()};
    // The file is written only when the keys would read back otherwise than they do now: a
    // missing key reads as the value the boxes give when empty, and a value is read trimmed.
    IniFile held(settingsPath());
    const Remembered before = readRemembered(held);
    writeRemembered(held, wanted);
    if (readRemembered(held) == before)
        return true;
    SettingsFile file;
    QString error;
    if (file.saveSystem([&](IniFile& ini) { writeRemembered(ini, wanted); }, &error))
        return true;
    ShowError(QStringLiteral("config.ini: ") + file.lastReason());
    return false;
}

void LoginWindow::rememberClicked() {
    applyRememberRule();
}

void LoginWindow::fillUserList() {
    const DbResult<QStringList> names = Database::instance().userNames();
    if (!names) {
        ShowError(names.error());
        return;
    }
    // Adding items must not replace what is typed in the box.
    QComboBox* box = m_ui->EditName;
    const QString typed = box->currentText();
    const QSignalBlocker block(box);
    for (const QString& name : *names) {
        int at = 0;
        while (at < box->count() && QString::compare(box->itemText(at), name, Qt::CaseInsensitive) <= 0)
            ++at;
        box->insertItem(at, name);
    }
    box->setCurrentIndex(-1);
    box->setEditText(typed);
}

void LoginWindow::showEvent(QShowEvent* event) {
    // Restoring a minimised window is not a new showing.
    if (!event->spontaneous())
        fillUserList();
    QWidget::showEvent(event);
}

void LoginWindow::logIn() {
    if (!applyRememberRule())
        return; // the file error has been shown; the boxes stay as typed
    const QString name = m_ui->EditName->currentText();
    const DbResult<bool> accepted =
        Database::instance().credentialsMatch(name, PasswordDigest(m_ui->edtPass->text()));
    if (!accepted) {
        ShowError(accepted.error());
        return; // the boxes stay as typed
    }
    if (*accepted) {
        // The one logged-in user is set first, so the main window's settings load reads it.
        setUserName(name);
        emit mainWindowRequested();
        hide();
        emit loggedIn(name);
        return;
    }
    ShowMessage(QStringLiteral("用户名或密码错误，重试！"));
    m_ui->edtPass->clear();
    m_ui->EditName->setCurrentIndex(-1);
    m_ui->EditName->clearEditText();
    m_ui->EditName->setFocus();
}

void LoginWindow::closeLogin() {
    // The login window is the program's first window: leaving it ends the program, whatever
    // other window (the account window) is still open.
    close();
    QCoreApplication::quit();
}

void LoginWindow::openAccounts() {
    emit accountWindowRequested();
}

void LoginWindow::openMakerPage() {
    emit makerPageRequested();
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui->Label2 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openMakerPage();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
