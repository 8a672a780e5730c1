/*
 * The main training window: at a non-spontaneous show it reads the logged-in user's settings from
 * config.ini into its controls, and a TrainingView built over the same session drives the replay.
 * The constructor wires the menu and the random-stock button. The controls go back to the file on
 * a menu save, on close and at destruction. Closing asks for confirmation, saves, closes the
 * session, opens the maker's page and queues the application's quit. m_closing records that the
 * confirmation passed, so later close events and the destructor neither ask nor save again.
 */
#include "TForm1.h"

#include "AppDir.h"
#include "CurrentUser.h"
#include "Dialogs.h"
#include "FormParts.h"
#include "IniFile.h"
#include "MenuCommands.h"
#include "NumberText.h"
#include "QuoteFile.h"
#include "Settings.h"
#include "Shell.h"
#include "TrainingView.h"
#include "ui_TForm1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>

namespace {

// kCloseHolding is asked when the position box reads above zero and kCloseFlat when it reads zero.
const QString kCloseHolding = QStringLiteral("You haven't clearance,are you sure  want to quit？ ");
const QString kCloseFlat = QStringLiteral("quit？ ");

void setIndex(QComboBox* box, int index) {
    // An index the list does not hold selects the first item rather than nothing.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
}

// Reads the saved text as a number. When it is not one, the default's text is used, and 0 when
// that also fails; for example, "abc" with default "20" gives 20.
void setSpin(QSpinBox* box, const QString& text, const QString& def) {
    box->setValue(readInt(text, readInt(def, 0)));
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::TForm1>()),
      m_random(QRandomGenerator::securelySeeded()) {
    // The generated controls must exist before the TrainingView and the connections below reach
    // into m_ui.
    m_ui->setupUi(this);
    QApplication::setApplicationDisplayName(windowTitle());
    // No caption buttons: the program ends through the menu's "Exit".
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
    // The view and this window share m_session, so the stretch that LoadSettings sets is the one
    // the view replays.
    m_training = std::make_unique<TrainingView>(trainingControls(*m_ui), m_session, this);
    connect(m_training.get(), &TrainingView::currentPriceChanged, m_ui->edtdqj, &QLineEdit::setText);
    connect(m_training.get(), &TrainingView::tradeAllowed, this, [this](bool buy, bool sell) {
        m_ui->btnBuy->setEnabled(buy);
        m_ui->btnSell->setEnabled(sell);
    });
    // Each replay step counts one more in TradeInterval, which SaveSettings keeps under "交易日".
    connect(m_training.get(), &TrainingView::replayStepped, this, [this] { ++m_state.TradeInterval; });
    // Kept as a function so closeEvent opens the page through whatever is stored here; a null
    // function skips the page.
    m_openPage = [](const QString& path) { ShellOpen(path); };
    wireMenu();
}

TForm1::~TForm1() {
    // Destroyed at process end while still shown: keep the training state.
    if (isVisible() && !m_closing)
        SaveSettings();
}

void TForm1::wireMenu() {
    Ui::TForm1& ui = *m_ui;
    // Reloading overwrites the controls with the file's values, so unsaved edits are lost.
    connect(ui.NRead, &QAction::triggered, this, [this] { LoadSettings(); });
    connect(ui.NSave, &QAction::triggered, this, [this] { SaveSettings(); });
    connect(ui.NExit, &QAction::triggered, this, &QWidget::close);
    connect(ui.Btnsjhg, &QPushButton::clicked, this, &TForm1::BtnsjhgClick);
    // Does nothing until a data-source window has been set.
    connect(ui.N29, &QAction::triggered, this, [this] {
        if (m_dataSource) {
            m_dataSource->show();
            m_dataSource->raise();
        }
    });
    connect(ui.NAccount, &QAction::triggered, this, [this] {
        if (m_accountWindow)
            ShowAccountWindow(*m_accountWindow);
    });
    connect(ui.NAppPath, &QAction::triggered, this, [] { OpenProgramFolder(); });
    connect(ui.NInstructions, &QAction::triggered, this, [] { OpenHelpFile(); });
    connect(ui.NAboutUs, &QAction::triggered, this, [] { OpenMakerPage(); });
}

void TForm1::BtnsjhgClick() {
    Ui::TForm1& ui = *m_ui;
    // The stock may only change when flat; text that is not a number reads as 0 and so counts as
    // flat.
    if (readDouble(QStringView(ui.edtcc->text()), 0) != 0) {
        ShowMessage(QStringLiteral("At present no clearance, please clear the replacement！"));
        return;
    }
    // The new code goes into the box first, because the quote path and the TrainingView both take
    // it from there.
    ui.edtgpdm->setText(PickRandomCode());
    const QString path = QuoteFilePath(ui.edtgpdm->text());
    if (!path.isEmpty() && QFile::exists(path)) {
        m_training->RandomStart();
        m_training->FitWindow();
    } else {
        // A code that may not name a file is reported with the path it would have had.
        const QString shown =
            path.isEmpty() ? AppDir() + QStringLiteral("Stock/") + ui.edtgpdm->text() + QStringLiteral(".TXT")
                           : path;
        ShowMessage(QStringLiteral("file：") + shown + QStringLiteral("not exist"));
    }
}

void TForm1::setAccountName(const QString& name) {
    m_ui->edtzhmc->setText(name);
}

void TForm1::ensureFolders() {
    // The quote folder is "Stock"; names compare without case, as the program has always treated
    // them, so an existing "stock" or "STOCK" is the same folder and no second one is made.
    const QDir dir(AppDir());
    const QStringList present = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : {QStringLiteral("log"), QStringLiteral("pic"), QStringLiteral("Stock")}) {
        if (present.contains(name, Qt::CaseInsensitive))
            continue;
        if (!dir.mkpath(name))
            ShowError(QStringLiteral("Cannot create the folder %1").arg(AppDir() + name));
    }
}

void TForm1::LoadSettings() {
    Ui::TForm1& ui = *m_ui;
    // With nobody logged in, no session is opened and the controls keep their values; only the
    // folders are checked.
    const QString& user = UserName();
    if (!user.isEmpty()) {
        m_session.open();

        // The same file that settingsPath() names.
        const IniFile ini(AppDir() + QStringLiteral("config.ini"));
        const UserSettings s = readUserSettings(ini, user, [] { return PickRandomCode(); });
        ui.edtzhmc->setText(s.accountName);
        ui.edtkyzj->setText(s.cash);
        // The saved cash fills both the available-cash box and the initial-capital box.
        ui.edtcszj->setText(s.cash);
        ui.edtksh->setText(s.startLineText);
        ui.edtgpdm->setText(s.stockCode);
        ui.edtcc->setText(s.position);
        ui.edtcbj->setText(s.costPrice);
        setIndex(ui.cbb2, s.sellFraction);
        setIndex(ui.cbb1, s.buyFraction);
        (s.showDate == 1 ? ui.rgxz2No : ui.rgxz2Yes)->setChecked(true);
        QSpinBox* const ma[] = {ui.edtma1, ui.edtma2, ui.edtma3, ui.edtma4, ui.edtma5, ui.edtma6, ui.edtma7};
        const UserSettings defaults;
        for (size_t i = 0; i < s.ma.size(); ++i)
            setSpin(ma[i], s.ma[i], defaults.ma[i]);
        QSpinBox* const macd[] = {ui.macd1, ui.macd2, ui.macd3};
        for (size_t i = 0; i < s.macd.size(); ++i)
            setSpin(macd[i], s.macd[i], defaults.macd[i]);
        ui.edtyjl->setText(s.commission);
        ui.edtyhsl->setText(s.stampTax);
        ui.edtqtfy->setText(s.otherFees);
        // The skin is only kept for the next save; nothing here applies it.
        m_skin = s.skin;
        ui.bpnl1->setVisible(s.drawingTools);
        ui.N39->setChecked(s.drawingTools);
        ui.ComboBox1->setCurrentText(s.initialCapital);
        ui.edtRqgs->setText(s.dateFormat);
        m_state.TradeInterval = s.tradeInterval;
        m_state.TradeCount = s.tradeCount;
        m_state.WinCount = s.winCount;
        m_state.TrainingCycles = s.trainingCycles;
        m_session.setStretch(s.startRow, s.endRow);

        // A width of 1 pads nothing, so a count of 12 shows as "12".
        ui.RzLEDDisplay1->display(QString::asprintf("%1d", m_state.TradeCount));
        ui.edtjycs->setText(QString::number(m_state.TradeCount));
        ui.edtylcs->setText(QString::number(m_state.WinCount));
        m_training->PlaceCodeBox();
    }
    // Runs whether or not a user is logged in.
    ensureFolders();
}

bool TForm1::SaveSettings() {
    // Returning true lets closeEvent go on when there is nothing to keep.
    if (UserName().isEmpty() || !m_session.isOpen())
        return true; // nobody logged in: nothing of a user to keep
    Ui::TForm1& ui = *m_ui;
    UserSettings s;
    s.cash = ui.edtkyzj->text();
    s.accountName = ui.edtzhmc->text();
    s.dateFormat = ui.edtRqgs->text();
    s.position = ui.edtcc->text();
    s.costPrice = ui.edtcbj->text();
    // The end row comes from the session's saved end row, not from the row now on screen.
    s.endRow = m_session.savedEndRow();
    s.startRow = m_session.startRow();
    s.stockCode = ui.edtgpdm->text();
    s.tradeInterval = m_state.TradeInterval;
    s.tradeCount = m_state.TradeCount;
    s.winCount = m_state.WinCount;
    s.skin = m_skin;
    s.trainingCycles = m_state.TrainingCycles;
    QSpinBox* const ma[] = {ui.edtma1, ui.edtma2, ui.edtma3, ui.edtma4, ui.edtma5, ui.edtma6, ui.edtma7};
    for (size_t i = 0; i < s.ma.size(); ++i)
        s.ma[i] = QString::number(ma[i]->value());
    QSpinBox* const macd[] = {ui.macd1, ui.macd2, ui.macd3};
    for (size_t i = 0; i < s.macd.size(); ++i)
        s.macd[i] = QString::number(macd[i]->value());
    s.commission = ui.edtyjl->text();
    s.stampTax = ui.edtyhsl->text();
    s.otherFees = ui.edtqtfy->text();
    s.initialCapital = ui.ComboBox1->currentText();
    s.sellFraction = ui.cbb2->currentIndex();
    s.buyFraction = ui.cbb1->currentIndex();
    s.showDate = ui.rgxz2No->isChecked() ? 1 : 0;
    // A hidden drawing panel saves as false, which LoadSettings turns back into a hidden panel and
    // an unchecked N39.
    s.drawingTools = !ui.bpnl1->isHidden();

    // Written straight over the file: no copy is kept for restore or recovery.
    IniFile ini(AppDir() + QStringLiteral("config.ini"));
    writeUserSettings(ini, UserName(), s);
    QString error;
    // A failed write returns false, and closeEvent then keeps the window open.
    if (!ini.save(&error)) {
        ShowError(QStringLiteral("Cannot write %1: %2").arg(ini.path(), error));
        return false;
    }
    return true;
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only a show caused by the program loads the settings again.
    if (event->spontaneous())
        return; // restored from the taskbar, not made visible by the program
    LoadSettings();
    // The training is restored only when LoadSettings opened the session, that is, when a user is
    // logged in.
    if (m_session.isOpen()) {
        m_training->RestoreTraining();
        m_training->FitWindow();
    }
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The code box is placed again at every resize.
    m_training->PlaceCodeBox();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!m_closing) {
        const double position = readDouble(QStringView(m_ui->edtcc->text()), 0);
        if (position >= 0) {
            // Declining the question, or a failed save, ignores the event and the window stays;
            // for example, a position of 100 asks kCloseHolding, and answering no keeps the
            // window.
            if (!AskYesNo(position > 0 ? kCloseHolding : kCloseFlat) || !SaveSettings()) {
                event->ignore();
                return;
            }
        }
        // Set only after the question and the save succeed, so the destructor does not save a
        // second time.
        m_closing = true;
    }
    event->accept();
    // The session is closed only once the close has been accepted.
    m_session.close();
    if (m_openPage)
        m_openPage(MakerPagePath());
    // The login window is hidden by now; closing the main window ends the program.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
