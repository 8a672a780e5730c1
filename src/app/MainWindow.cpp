/*
 * Joins the trainer's parts in the main window. The constructor builds the training view, trading
 * panel, order desk, waiting-order book and view, review, statistics, equity curve and chart
 * tools, then wires their signals and callbacks to one another. Buys and sells from buttons and
 * keys, and fills of waiting orders, all pass through storeOrder to OrderDesk::placeOrder. That
 * call gets chart callbacks and an OrderSettings that writes config.ini within its unit of work.
 * LoadSettings reads a user's settings on each show the program makes, and SaveSettings writes
 * them at points such as a review, a refused order, a stretch left and a close. m_reviewed marks a
 * stretch whose future was seen, so the next start picks a new stock instead of restoring that
 * one.
 */
#include "MainWindow.h"

#include "AccountTab.h"
#include "AppDir.h"
#include "ChartTools.h"
#include "CodePick.h"
#include "CurrentUser.h"
#include "Database.h"
#include "DatePattern.h"
#include "Dialogs.h"
#include "DrawingToolsPanel.h"
#include "EquityCurveView.h"
#include "EquityTab.h"
#include "IniFile.h"
#include "JournalTab.h"
#include "JournalView.h"
#include "KeyBindings.h"
#include "MainMenus.h"
#include "MenuCommands.h"
#include "Navigation.h"
#include "NumberText.h"
#include "OrderDesk.h"
#include "QuoteFile.h"
#include "ReviewView.h"
#include "Settings.h"
#include "SettingsTab.h"
#include "Shell.h"
#include "Skins.h"
#include "StatisticsView.h"
#include "TradeTab.h"
#include "TradingPanel.h"
#include "TrainingChartTab.h"
#include "TrainingView.h"
#include "WaitingOrderBook.h"
#include "WaitingOrdersView.h"
#include "WindowDrag.h"
#include "ui_AccountTab.h"
#include "ui_EquityTab.h"
#include "ui_JournalTab.h"
#include "ui_MainWindow.h"
#include "ui_SettingsTab.h"
#include "ui_TradeTab.h"
#include "ui_TrainingChartTab.h"

#include "PlotWidget.h"
#include "Series.h"
#include "Tools.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>

#include <utility>

namespace {

// These texts are the close question: the first is asked while shares are held, the second when
// the position is zero.
const QString kCloseHolding = QStringLiteral("You haven't clearance,are you sure  want to quit？ ");
const QString kCloseFlat = QStringLiteral("quit？ ");
const QString kSteppedBack = QStringLiteral(
    "You stepped back: press \"Next \" until the newest bar shown so far is back before you buy or sell.");
// reviewStretch shows these when a review is refused: it needs a flat position and a bar shown
// past row 0.
const QString kReviewHolding =
    QStringLiteral("Shares are held: sell them before the review, which ends the stretch.");
const QString kNothingToReview = QStringLiteral("No bar is shown yet, so there is nothing to review.");
// This text is shown on a show when no stock code was restored, before the data-source window is
// brought up.
const QString kEmptyCodeList =
    QStringLiteral("The list of stock codes is empty, so there is no stock to train on. In the window that "
                   "opens now, press \"Gets a list of data\" to list the quote files in the Stock folder or "
                   "\"Import CSV…\" to add your own bars, then \"Save list\"; then press \"Random&R\".");

// The default text is read first, with 0 as its fallback, and its number becomes the fallback for
// the stored text. So a stored "abc" with the default "12" sets 12.
void setSpin(QSpinBox* box, const QString& text, const QString& def) {
    box->setValue(readInt(text, readInt(def, 0)));
}

// This is the spin box's own line edit. Writing to it shows text the box's value cannot hold, and
// reading it gives back the text as typed rather than the value.
QLineEdit* editorOf(QSpinBox* box) {
    return box->findChild<QLineEdit*>();
}

// A moving-average period as stored: a positive whole number sets the box; any other text ("0",
// "-3", "abc") is shown as it is, so the line keeps its period and its title shows the text.
void setPeriodText(QSpinBox* box, const QString& text) {
    // positivePeriod gives no value for "0", "-3" or "abc". Such text goes to the editor alone,
    // and the box's value stays as it was.
    if (const std::optional<int> period = chartlogic::positivePeriod(text))
        box->setValue(*period);
    else
        editorOf(box)->setText(text);
}

// Shows what an order or a reset came to: its success text or refusal as information, a failure as
// an error.
void showResult(const DeskResult& r) {
    if (r.message.isEmpty())
        return;
    if (r.kind == DeskResult::Kind::Failed)
        ShowError(r.message);
    else
        ShowMessage(r.message);
}

// The head of a fill's message: which order filled at which price.
QString filledText(const WaitingFill& fill) {
    // fillWaitingOrders puts this head in front of the desk's own message when a fill is stored.
    return QStringLiteral("The %1 at %2 filled at %3:")
        .arg(waitingKindText(fill.order.kind), formatGeneral(fill.order.price), formatGeneral(fill.price));
}

} // namespace

// The settings as an order or a reset stores them: the main window's controls and state, written to
// config.ini inside the unit of work and put back when its commit fails.
class MainWindow::OrderSettings final : public SettingsSaver {
public:
    // The one SettingsFile lives as long as the saver, so restore() and stored() act on the same
    // object whose saveUnit wrote the unit.
    explicit OrderSettings(MainWindow& window) : m_window(window) {}
    bool save(const QString& unitGuid, QString* error) override {
        if (UserName().isEmpty() || !m_window.m_session.isOpen())
            return true; // nobody logged in: nothing of a user to keep
        return m_file.saveUnit(UserName(), m_window.currentSettings(), unitGuid, error);
    }
    void restore() override { m_file.restore(); }
    void stored() override { m_file.unitStored(); }

private:
    MainWindow& m_window;
    SettingsFile m_file;
};

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::MainWindow>()),
      m_random(QRandomGenerator::securelySeeded()) {
    m_ui->setupUi(this);
    QApplication::setApplicationDisplayName(windowTitle());
    // No caption buttons: the program ends through the menu's "Exit".
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The window is centred in the primary screen's free area. With no screen, it keeps the
    // geometry setupUi gave it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
    Ui::MainWindow& ui = *m_ui;
    m_training = std::make_unique<TrainingView>(trainingPartsOf(ui), trainingMenuOf(ui), m_session, this);
    m_trading = std::make_unique<TradingPanel>(*ui.tsTrade, *ui.tsAccount, *ui.tsSettings, this);
    m_orderSettings = std::make_unique<OrderSettings>(*this);
    // account() reads m_trading's model, so the trading panel has to exist before the desk.
    // m_orderSettings is built just above for the same reason.
    m_desk = std::make_unique<OrderDesk>(account(), Database::instance(), *m_orderSettings);
    // The panel reports the trade-count text and the initial capital through these sinks. They
    // reach the journal's LED and the settings file.
    m_trading->setLedSink([this](const QString& text) { showTradeCount(text); });
    m_trading->setInitialCapitalSink([this](const QString& text) { storeInitialCapital(text); });
    m_equity = std::make_unique<EquityCurveView>(
        *ui.tsEquity, [] { return UserName(); }, this);
    connect(accountTab().btn14, &QPushButton::clicked, this,
            [this] { m_ui->pg2->setCurrentWidget(m_ui->tsEquity); });
    connect(m_training.get(), &TrainingView::currentPriceChanged, this,
            [this](const QString& text) { account().setText(AccountField::CurrentPrice, text); });
    connect(m_training.get(), &TrainingView::tradeAllowed, m_trading.get(), &TradingPanel::setTradeAllowed);
    // TradeInterval counts replay steps: it goes up for each step forward and down for each step
    // back.
    connect(m_training.get(), &TrainingView::replayStepped, this, [this] { ++state().TradeInterval; });
    connect(m_training.get(), &TrainingView::replaySteppedBack, this, [this] { --state().TradeInterval; });
    // The training view asks whether an order was stored on the newest bar. storeOrder adds the
    // key of each bar it stores an order on.
    m_training->setOrderOnNewestBar([this] { return m_orderBars.contains(orderBarKey()); });
    auto* back = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    connect(back, &QShortcut::activated, m_training.get(), &TrainingView::stepBack);
    m_waitingOrders = std::make_unique<WaitingOrderBook>(Database::instance());
    m_waitingView = std::make_unique<WaitingOrdersView>(*ui.tsTrade, account(), *m_waitingOrders,
                                                        m_training->chart()->priceLines(), this);
    // The blocker gives the review's refusal while a review is open, else the stepped-back text
    // while the replay is behind, else an empty text.
    m_waitingView->setBlocker([this] {
        if (m_review->isOpen())
            return ReviewView::refusal;
        return m_session.isBehind() ? kSteppedBack : QString();
    });
    // Each bar the replay reveals is checked against the waiting orders.
    connect(m_training.get(), &TrainingView::barRevealed, this, &MainWindow::fillWaitingOrders);
    m_review = std::make_unique<ReviewView>(*m_training, m_session);
    // While a review is open, a replay step is refused with the review's text.
    m_training->setStepGuard([this] { return m_review->isOpen() ? ReviewView::refusal : QString(); });
    connect(m_training.get(), &TrainingView::higherPeriodToggled, this, [this] { SaveSettings(); });
    connect(tradeTab().btnReview, &QPushButton::clicked, this, &MainWindow::reviewStretch);
    // The end of the file opens the review by itself, unless shares are still to be sold.
    connect(m_training.get(), &TrainingView::endOfDataReached, this, [this] {
        if (!m_review->isOpen() && account().read(AccountField::SharesHeld, 0) == 0)
            reviewStretch();
    });
    // The Review button is enabled only while the position box reads as zero, the same holding
    // check that reviewStretch makes.
    connect(tradeTab().edtcc, &QLineEdit::textChanged, this, [this](const QString& position) {
        tradeTab().btnReview->setEnabled(readDouble(QStringView(position), 0) == 0);
    });
    m_statistics = std::make_unique<StatisticsView>(
        m_ui->pg2, [] { return UserName(); }, [this] { return accountTab().edtjycgl->text(); }, this);

    m_chartTools =
        std::make_unique<ChartTools>(*ui.bpnl1, *ui.tsSettings, chartToolMenuOf(ui), m_training->layout());
    connect(m_chartTools.get(), &ChartTools::journalTabRequested, this,
            [this] { m_ui->pg2->setCurrentWidget(m_ui->tsLog); });
    connect(m_chartTools.get(), &ChartTools::tradingTabsRequested, this, [this] {
        m_ui->PageControl1->setCurrentWidget(m_ui->tsTrade);
        m_ui->pg2->setCurrentWidget(m_ui->tsTraining);
    });
    connect(m_training.get(), &TrainingView::periodMenuOpening, m_chartTools.get(),
            &ChartTools::resetDrawMode);
    m_skins = std::make_unique<Skins>(m_ui->N28);
    // The keys reach the same methods as the buttons, so a buy by key passes runOrder's checks
    // too.
    KeyActions keys;
    keys.buy = [this] { placeBuy(); };
    keys.sell = [this] { placeSell(); };
    keys.play = [this] { m_training->toggleAutoplay(); };
    keys.next = [this] { m_training->nextStep(); };
    keys.fitWindow = [this] { m_training->FitWindow(); };
    keys.candleStepUp = [this] { m_training->candleStepUp(); };
    keys.candleStepDown = [this] { m_training->candleStepDown(); };
    keys.scrollBack = [this] { m_training->scrollBars(-1); };
    keys.scrollForward = [this] { m_training->scrollBars(+1); };
    m_keys = std::make_unique<KeyBindings>(this, keys);
    // The filter is installed on the application, so it sees key events bound for any widget of
    // the program, not only this window.
    qApp->installEventFilter(m_keys.get());
    m_drag = std::make_unique<WindowDrag>(this);
    for (QWidget* area : std::initializer_list<QWidget*>{
             chartTab().StatusBar1, journalTab().dbgrdh1, m_ui->bsSkinMainMenuBar1, m_ui->PageControl1,
             tradeTab().bskngrpbx7, accountTab().bskngrpbx6, m_ui->bpnl1})
        m_drag->addArea(area);

    // closeEvent calls this with the maker page once it has accepted the close.
    m_openPage = [](const QString& path) { ShellOpen(path); };
    wireMenu();
}

Ui::TrainingChartTab& MainWindow::chartTab() const {
    return m_ui->tsTraining->ui();
}
Ui::TradeTab& MainWindow::tradeTab() const {
    return m_ui->tsTrade->ui();
}
Ui::AccountTab& MainWindow::accountTab() const {
    return m_ui->tsAccount->ui();
}
Ui::SettingsTab& MainWindow::settingsTab() const {
    return m_ui->tsSettings->ui();
}
Ui::JournalTab& MainWindow::journalTab() const {
    return m_ui->tsLog->ui();
}
Ui::EquityTab& MainWindow::equityTab() const {
    return m_ui->tsEquity->ui();
}

// The key is the stock code and the current row, e.g. "ABC:120". storeOrder records it, and the
// newest-bar check looks it up.
QString MainWindow::orderBarKey() const {
    return chartTab().edtgpdm->text() + QLatin1Char(':') + QString::number(m_session.currentRow());
}

int MainWindow::skin() const {
    return m_skins->index();
}

MainWindow::~MainWindow() {
    // Destroyed at process end while still shown: keep the training state.
    if (isVisible() && !m_closing)
        SaveSettings();
}

TrainerState& MainWindow::state() {
    return m_trading->model().counters();
}

AccountModel& MainWindow::account() {
    return m_trading->model();
}

// The journal exists only from here on; until then, showTradeCount writes to the LED directly. The
// current LED text is pushed at once, so the new journal starts with it.
void MainWindow::setReasonViewer(ReasonViewer* viewer) {
    m_journal = std::make_unique<JournalView>(
        *m_ui->tsLog, viewer, [this] { return accountTab().edtzhmc->text(); }, this);
    showTradeCount(account().text(AccountField::TradeCountLed));
}

// An empty text clears the journal's count. Any other text is read as an integer, with 0 when it
// is unreadable.
void MainWindow::showTradeCount(const QString& text) {
    if (!m_journal) {
        journalTab().RzLEDDisplay1->display(text);
        return;
    }
    if (text.isEmpty())
        m_journal->clearTradeCount();
    else
        m_journal->showTradeCount(readInt(text, 0));
}

// m_loading is set while LoadSettings fills the controls, so the capital it puts back is not
// written straight back to the file.
void MainWindow::storeInitialCapital(const QString& text) {
    if (m_loading || UserName().isEmpty())
        return;
    SettingsFile file;
    QString error;
    if (!file.saveInitialCapital(UserName(), text, &error))
        ShowError(error);
}

void MainWindow::wireMenu() {
    connect(m_ui->NRead, &QAction::triggered, this, [this] { LoadSettings(); });
    connect(m_ui->NSave, &QAction::triggered, this, [this] { SaveSettings(); });
    connect(m_ui->NExit, &QAction::triggered, this, &QWidget::close);
    connect(tradeTab().Btnsjhg, &QPushButton::clicked, this, &MainWindow::randomStock);
    connect(chartTab().edtgpdm, &QLineEdit::returnPressed, this, &MainWindow::typedStock);
    connect(accountTab().btnKsh, &QPushButton::clicked, this, &MainWindow::jumpToStartLine);
    connect(accountTab().selectdate1, &QPushButton::clicked, this, &MainWindow::jumpToDate);
    connect(tradeTab().btnBuy, &QPushButton::clicked, this, &MainWindow::placeBuy);
    connect(tradeTab().btnSell, &QPushButton::clicked, this, &MainWindow::placeSell);
    connect(m_ui->N2, &QAction::triggered, this, &MainWindow::askAndResetAccount);
    // The data-source window and the account window are optional. Their actions do nothing until
    // those windows are set.
    connect(m_ui->N29, &QAction::triggered, this, [this] {
        if (m_dataSource) {
            m_dataSource->show();
            m_dataSource->raise();
        }
    });
    connect(m_ui->NAccount, &QAction::triggered, this, [this] {
        if (m_accountWindow)
            ShowAccountWindow(*m_accountWindow);
    });
    connect(m_ui->NAppPath, &QAction::triggered, this, [] { OpenProgramFolder(); });
    connect(m_ui->NInstructions, &QAction::triggered, this, [] { OpenHelpFile(); });
    connect(m_ui->NAboutUs, &QAction::triggered, this, [] { OpenMakerPage(); });
}

// A new random stock is refused while the position reads as non-zero. chooseStock is therefore
// always called here with 0 and the freshly picked code.
void MainWindow::randomStock() {
    const double position = readDouble(QStringView(tradeTab().edtcc->text()), 0);
    if (position != 0) {
        ShowMessage(navigation::clearFirst);
        return;
    }
    chartTab().edtgpdm->setText(PickRandomCode());
    startStock(navigation::chooseStock(position, chartTab().edtgpdm->text(), false));
}

// Unlike randomStock, this passes the position as it is and leaves any refusal to chooseStock.
void MainWindow::typedStock() {
    startStock(navigation::chooseStock(readDouble(QStringView(tradeTab().edtcc->text()), 0),
                                       chartTab().edtgpdm->text(), true));
}

// A stock that proceeds starts a random stretch and fits the chart. Then the old stretch is left:
// the review closes and waiting orders are cancelled under the new code.
void MainWindow::startStock(const navigation::Outcome& outcome) {
    if (outcome.proceed) {
        m_training->RandomStart();
        m_training->FitWindow();
        leaveStretch();
    }
    if (!outcome.message.isEmpty())
        ShowMessage(outcome.message);
}

// The start line is 1 when the box does not read as a number. The series is cleared before the
// message, and the stretch is left after it.
void MainWindow::jumpToStartLine() {
    const navigation::Outcome outcome =
        navigation::jumpToLine(m_session, readDouble(QStringView(tradeTab().edtcc->text()), 0),
                               readInt(accountTab().edtksh->text(), 1));
    if (outcome.proceed)
        m_training->ClearSeries();
    ShowMessage(outcome.message);
    if (outcome.proceed)
        leaveStretch();
}

void MainWindow::jumpToDate() {
    // The settings pattern is turned into Qt letters first. So "yyyymmdd" formats the picked date
    // as yyyyMMdd, e.g. 20100104.
    const QString text = accountTab().dtp1->date().toString(qtDatePattern(accountTab().edtRqgs->text()));
    const navigation::Outcome outcome = navigation::findDate(m_session, text);
    if (outcome.proceed) {
        m_training->ClearSeries();
        plot::PlotWidget* chart = m_training->chart();
        // The bottom axis is set to show one page of bars, starting at the row that was found.
        const double from = m_session.currentRow();
        chart->bottomAxis()->setAutomatic(true);
        chart->bottomAxis()->setRange(from, from + chart->pointsPerPage());
    }
    if (!outcome.message.isEmpty())
        ShowMessage(outcome.message);
    if (outcome.proceed)
        leaveStretch();
}

void MainWindow::placeBuy() {
    runOrder(OrderSide::Buy);
}

void MainWindow::placeSell() {
    runOrder(OrderSide::Sell);
}

// Orders are refused during a review and after a step back. Otherwise the context takes the traded
// bar, the code, the reason text and the time.
void MainWindow::runOrder(OrderSide side) {
    if (m_review->isOpen()) {
        ShowMessage(ReviewView::refusal);
        return;
    }
    // Stepping back must not become a way to trade on a future already seen.
    if (m_session.isBehind()) {
        ShowMessage(kSteppedBack);
        return;
    }
    OrderContext context;
    context.bar = tradedBarOf(m_session.series());
    context.stockCode = chartTab().edtgpdm->text();
    context.reason = tradeTab().Memo1->toPlainText();
    context.now = QDateTime::currentDateTime();
    if (side == OrderSide::Buy)
        context.risk = m_waitingView->riskSizing();
    // No waiting order is passed, because this order was placed by hand.
    const DeskResult result = storeOrder(side, context, nullptr);
    showResult(result);
    // A refused order changed nothing of the account; the other settings are kept as after any order.
    if (result.kind == DeskResult::Kind::Refused)
        SaveSettings();
}

DeskResult MainWindow::storeOrder(OrderSide side, const OrderContext& context, const WaitingOrder* filled) {
    // The desk gets callbacks rather than the chart itself: one to draw a mark, one to remove the
    // last mark, and one to write the chart as a JPEG.
    plot::MarkSeries* marks = m_training->layout().marks;
    plot::PlotWidget* chart = m_training->chart();
    OrderChart orderChart;
    orderChart.addMark = [marks](const ChartMark& m) {
        marks->add(m.x, m.y, m.label, QColor::fromRgb(m.rgb));
    };
    orderChart.removeLastMark = [marks] { marks->truncate(marks->count() - 1); };
    orderChart.writePicture = [chart](const QString& path, QString* error) {
        return chart->saveJpeg(path, error);
    };
    // The waiting orders the order ends go with it: the filled one, and the stop-loss and take-profit
    // once no shares are left.
    QStringList ended;
    // endWaiting fills ended by reference when the desk calls it. If the desk does not call it,
    // ended stays empty and the waiting view is not redrawn below.
    const auto endWaiting = [&](const OrderOutcome& outcome) {
        ended = m_waitingOrders->endedBy(filled, side == OrderSide::Sell && outcome.cycleClosed);
        return m_waitingOrders->deleteRows(ended);
    };
    const DeskResult result = m_desk->placeOrder(side, context, orderChart, endWaiting);
    if (result.stored()) {
        // This marks the bar as having an order, for the newest-bar check the training view runs.
        m_orderBars.insert(orderBarKey());
        // A closing sale records its exit for the review: the bar's x and the fill price. A sale
        // by hand has no fill price, so the current price is used.
        if (side == OrderSide::Sell && result.cycleClosed && context.bar)
            m_exits.append(
                {context.bar->x, context.fillPrice.value_or(account().read(AccountField::CurrentPrice, 0))});
        if (!ended.isEmpty()) {
            // Only what the order ended is redrawn: a price typed in a box and not set yet stays.
            m_waitingOrders->forget(ended);
            m_waitingView->showOrders();
        }
        // Only a closed cycle changes the equity curve and the statistics.
        if (result.cycleClosed) {
            m_equity->afterClosingSale();
            m_statistics->refresh();
        }
    }
    if (m_journal)
        m_journal->RefreshJournal(accountTab().edtzhmc->text());
    return result;
}

void MainWindow::fillWaitingOrders(int row) {
    const QuoteSeries& series = m_session.series();
    // An out-of-range row or an empty book returns at once, before any fill is worked out.
    if (row < 0 || row >= series.rows.size() || m_waitingOrders->orders().isEmpty())
        return;
    const Price& bar = series.rows[row];
    // The bar's change decides whether it is locked at the limit up or down. Those two flags go
    // into the fill prices.
    const chartlogic::LimitMove lock = chartlogic::limitMove(bar.change);
    const FillBar prices{bar.open, bar.high, bar.low, lock == chartlogic::LimitMove::Up,
                         lock == chartlogic::LimitMove::Down};
    // fillsOn gets the shares held now. The fills it returns are handled in list order.
    const QList<WaitingFill> fills =
        fillsOn(m_waitingOrders->orders(), prices, account().read(AccountField::SharesHeld, 0));
    for (const WaitingFill& fill : fills) {
        // Stop-loss and take-profit fills sell all shares held. Any other kind buys its own
        // quantity.
        const bool sale =
            fill.order.kind == WaitingKind::StopLoss || fill.order.kind == WaitingKind::TakeProfit;
        // A sale before it on this bar may have ended this order already.
        if (!m_waitingOrders->find(fill.order.kind))
            continue;
        // Autoplay stops before each fill that is still waiting is stored.
        m_training->stopAutoplay();
        OrderContext context;
        context.bar = tradedBarOf(series);
        context.stockCode = chartTab().edtgpdm->text();
        context.reason = fillReason(fill);
        context.now = QDateTime::currentDateTime();
        context.fillPrice = fill.price;
        // Shares held are read again for each fill, so the count includes any buy stored earlier
        // in this loop.
        context.fillQuantity = sale ? account().read(AccountField::SharesHeld, 0) : fill.order.quantity;
        DeskResult result = storeOrder(sale ? OrderSide::Sell : OrderSide::Buy, context, &fill.order);
        if (result.stored()) {
            result.message = filledText(fill) + result.message;
        } else if (result.kind == DeskResult::Kind::Refused) {
            // The order cannot be placed at its fill (the cash does not pay a buy): it is cancelled.
            if (const DbStatus s = m_waitingOrders->apply({{}, {fill.order.kind}}, context.now); !s)
                result = DeskResult{DeskResult::Kind::Failed, s.error(), false};
            m_waitingView->showOrders();
            SaveSettings();
        }
        showResult(result);
        if (result.kind == DeskResult::Kind::Failed)
            return; // nothing of this fill was stored; the orders keep waiting
    }
}

// m_reviewed is cleared before saving, so reviewed is written as 0 and a restart restores the new
// stretch. Waiting orders are cancelled last, under the code now on the chart.
void MainWindow::leaveStretch() {
    m_review->close();
    m_exits.clear();
    if (m_reviewed) {
        m_reviewed = false;
        SaveSettings();
    }
    cancelWaitingOrders();
}

void MainWindow::reviewStretch() {
    if (m_review->isOpen()) {
        ShowMessage(ReviewView::refusal);
        return;
    }
    if (account().read(AccountField::SharesHeld, 0) != 0) {
        ShowMessage(kReviewHolding);
        return;
    }
    // A currentRow() of 0 or less means no bar of the stretch has been shown yet.
    if (!m_session.isOpen() || m_session.series().rows.isEmpty() || m_session.currentRow() <= 0) {
        ShowMessage(kNothingToReview);
        return;
    }
    // Autoplay stops before the review opens with the exits gathered since the stretch began.
    m_training->stopAutoplay();
    m_review->open(m_exits);
    // The stretch ends here: whatever happens next, the one whose future was seen never comes back.
    m_reviewed = true;
    SaveSettings();
}

bool MainWindow::isReviewing() const {
    return m_review->isOpen();
}

// An unreviewed stretch is restored where it was. A reviewed one is replaced by a random stock,
// its waiting orders are cancelled and the cleared flag is saved.
void MainWindow::resumeTraining() {
    if (!m_reviewed) {
        m_training->RestoreTraining();
        m_training->FitWindow();
        return;
    }
    m_reviewed = false;
    chartTab().edtgpdm->setText(PickRandomCode());
    m_training->RandomStart();
    m_training->FitWindow();
    cancelWaitingOrders(); // they were set on the stretch that was reviewed
    SaveSettings();
}

void MainWindow::cancelWaitingOrders() {
    // Orders set from now on belong to the stock on the chart.
    m_waitingOrders->setCode(chartTab().edtgpdm->text());
    if (m_waitingOrders->orders().isEmpty())
        return;
    // If cancelling fails, the error is shown and the view is left as it was.
    QList<WaitingOrder> cancelled;
    if (const DbStatus s = m_waitingOrders->cancelAll(&cancelled); !s) {
        ShowError(s.error());
        return;
    }
    m_waitingView->showOrders();
    ShowMessage(cancelledNotice(cancelled));
}

// After the question is confirmed, the desk resets the account with the initial capital read from
// the settings file and a writer for the equity chart's picture. A reset that is not stored is
// shown, and nothing else changes here.
void MainWindow::askAndResetAccount() {
    if (!AskOkCancel(ResetText::question, ResetText::caption, true))
        return;
    ResetInput input;
    input.userName = UserName();
    input.initialCapital = readInitialCapital(IniFile(settingsPath()), UserName());
    input.now = QDateTime::currentDateTime();
    plot::PlotWidget* equityChart = equityTab().DBChart1;
    const PictureWriter writePicture = [equityChart](const QString& path, QString* error) {
        return equityChart->saveJpeg(path, error);
    };
    const DeskResult result = m_desk->reset(input, writePicture);
    if (!result.stored()) {
        showResult(result);
        return;
    }

    m_review->close();
    m_exits.clear();
    // std::exchange clears m_reviewed and yields its old value, so settings are saved only when a
    // review was pending.
    if (std::exchange(m_reviewed, false))
        SaveSettings();
    // The reset deleted the account's waiting orders with its rows.
    QList<WaitingOrder> cancelled;
    m_waitingOrders->forgetAll(&cancelled);
    // A new stock from the start; a file that fails to load leaves the chart empty and the
    // account reset.
    chartTab().edtgpdm->setText(PickRandomCode());
    accountTab().edtksh->setText(QStringLiteral("1"));
    m_training->ClearSeries();
    m_training->RandomStart();
    m_training->FitWindow();
    m_equity->Rebuild(UserName());
    m_statistics->refresh();
    if (m_journal)
        m_journal->RefreshJournal(accountTab().edtzhmc->text());
    // New waiting orders belong to the new code, and the view is redrawn.
    m_waitingOrders->setCode(chartTab().edtgpdm->text());
    m_waitingView->showOrders();
    if (!cancelled.isEmpty())
        ShowMessage(cancelledNotice(cancelled));
}

void MainWindow::setAccountName(const QString& name) {
    accountTab().edtzhmc->setText(name);
}

void MainWindow::ensureFolders() {
    // The quote folder is "Stock"; names compare without case, as the program has always treated
    // them, so an existing "stock" or "STOCK" is the same folder and no second one is made.
    const QDir dir(AppDir());
    // Existing folder names are listed once. A failed mkpath is reported, and the remaining
    // folders are still tried.
    const QStringList present = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : {QStringLiteral("log"), QStringLiteral("pic"), QStringLiteral("Stock")}) {
        if (present.contains(name, Qt::CaseInsensitive))
            continue;
        if (!dir.mkpath(name))
            ShowError(QStringLiteral("Cannot create the folder %1").arg(AppDir() + name));
    }
}

void MainWindow::LoadSettings() {
    const QString& user = UserName();
    if (!user.isEmpty()) {
        // An order or a reset that a kill cut between config.ini and log.mdb is finished or undone,
        // so that the account read below agrees with the journal.
        QString dbError, fileError;
        // The callback gives nullopt when the database cannot answer and keeps its error. That
        // error is shown in preference to the file's.
        const auto stored = [&](const QString& who, const QString& guid) -> std::optional<bool> {
            const DbResult<bool> found = Database::instance().unitStored(who, guid);
            if (!found)
                dbError = found.error();
            return found ? std::optional<bool>(*found) : std::nullopt;
        };
        // Recovery runs before the session opens and before config.ini is read, so everything
        // below reads the recovered settings.
        if (recoverSettings(stored, &fileError) == Recovery::Failed)
            ShowError(dbError.isEmpty() ? fileError : dbError);
        m_session.open();

        const IniFile ini(settingsPath());
        const UserSettings s = readUserSettings(ini, user, [] { return PickRandomCode(); });
        // m_loading stays set while the controls are filled, so storeInitialCapital, which checks
        // it, does not write the loaded values back.
        m_loading = true;
        TradingPanel& trade = *m_trading;
        using F = AccountField;
        trade.setText(F::AccountName, s.accountName);
        trade.setText(F::AvailableCash, s.cash);
        trade.setText(F::CycleStartCash, s.cash);
        accountTab().edtksh->setText(s.startLineText);
        chartTab().edtgpdm->setText(s.stockCode);
        trade.setText(F::SharesHeld, s.position);
        trade.setText(F::CostPrice, s.costPrice);
        trade.setFractions(s.buyFraction, s.sellFraction);
        (s.showDate == 1 ? settingsTab().rgxz2No : settingsTab().rgxz2Yes)->setChecked(true);
        QSpinBox* const ma[] = {settingsTab().edtma1, settingsTab().edtma2, settingsTab().edtma3,
                                settingsTab().edtma4, settingsTab().edtma5, settingsTab().edtma6,
                                settingsTab().edtma7};
        // The built-in MACD texts are the fallbacks for stored MACD texts that do not read as
        // numbers.
        const UserSettings defaults;
        for (size_t i = 0; i < s.ma.size(); ++i)
            setPeriodText(ma[i], s.ma[i]);
        QSpinBox* const macd[] = {settingsTab().macd1, settingsTab().macd2, settingsTab().macd3};
        for (size_t i = 0; i < s.macd.size(); ++i)
            setSpin(macd[i], s.macd[i], defaults.macd[i]);
        trade.setText(F::Commission, s.commission);
        trade.setText(F::StampTax, s.stampTax);
        trade.setText(F::OtherFees, s.otherFees);
        m_skins->setIndex(s.skin);
        m_ui->bpnl1->setVisible(s.drawingTools);
        m_ui->N39->setChecked(s.drawingTools);
        settingsTab().ComboBox1->setCurrentText(s.initialCapital);
        accountTab().edtRqgs->setText(s.dateFormat);
        AccountCounters& counters = state();
        counters.TradeInterval = s.tradeInterval;
        counters.TradeCount = s.tradeCount;
        counters.WinCount = s.winCount;
        counters.TrainingCycles = s.trainingCycles;
        m_session.setStretch(s.startRow, s.endRow);
        tradeTab().edtRiskPercent->setText(s.riskPercent);
        m_reviewed = s.reviewed == 1;
        m_training->setHigherPeriodShown(s.higherPeriod);

        // "%1d" is a printf width of one, so 7 gives "7" and 12 gives "12".
        trade.setText(F::TradeCountLed, QString::asprintf("%1d", counters.TradeCount));
        trade.setText(F::TradeCountText, QString::number(counters.TradeCount));
        trade.setText(F::WinCountText, QString::number(counters.WinCount));
        m_loading = false;
        m_training->PlaceCodeBox();
        // A failed load of waiting orders is shown, and the view is still redrawn.
        if (const DbStatus loaded = m_waitingOrders->load(user, s.stockCode); !loaded)
            ShowError(loaded.error());
        m_waitingView->showOrders();
    }
    // The folders are made whether or not a user is logged in.
    ensureFolders();
}

// Returns false only when the file could not be written. closeEvent uses that to keep the window
// open.
bool MainWindow::SaveSettings() {
    if (UserName().isEmpty() || !m_session.isOpen())
        return true; // nobody logged in: nothing of a user to keep
    SettingsFile file;
    QString error;
    if (!file.saveUser(UserName(), currentSettings(), &error)) {
        ShowError(error);
        return false;
    }
    return true;
}

// Gathers the settings from the controls, the session and the counters. OrderSettings also saves
// this inside an order's unit of work.
UserSettings MainWindow::currentSettings() {
    UserSettings s;
    s.cash = tradeTab().edtkyzj->text();
    s.accountName = accountTab().edtzhmc->text();
    s.dateFormat = accountTab().edtRqgs->text();
    s.position = tradeTab().edtcc->text();
    s.costPrice = tradeTab().edtcbj->text();
    s.endRow = m_session.savedEndRow();
    s.startRow = m_session.startRow();
    s.stockCode = chartTab().edtgpdm->text();
    const AccountCounters& counters = state();
    s.tradeInterval = counters.TradeInterval;
    s.tradeCount = counters.TradeCount;
    s.winCount = counters.WinCount;
    s.skin = m_skins->index();
    s.trainingCycles = counters.TrainingCycles;
    QSpinBox* const ma[] = {settingsTab().edtma1, settingsTab().edtma2, settingsTab().edtma3,
                            settingsTab().edtma4, settingsTab().edtma5, settingsTab().edtma6,
                            settingsTab().edtma7};
    // Moving averages are saved as the editor's raw text, so text that setPeriodText put there,
    // such as "0", comes back unchanged.
    for (size_t i = 0; i < s.ma.size(); ++i)
        s.ma[i] = editorOf(ma[i])->text();
    QSpinBox* const macd[] = {settingsTab().macd1, settingsTab().macd2, settingsTab().macd3};
    for (size_t i = 0; i < s.macd.size(); ++i)
        s.macd[i] = QString::number(macd[i]->value());
    s.commission = settingsTab().edtyjl->text();
    s.stampTax = settingsTab().edtyhsl->text();
    s.otherFees = settingsTab().edtqtfy->text();
    s.initialCapital = settingsTab().ComboBox1->currentText();
    s.sellFraction = m_trading->sellFractionToSave();
    s.buyFraction = m_trading->buyFractionToSave();
    s.showDate = settingsTab().rgxz2No->isChecked() ? 1 : 0;
    // isHidden reads the panel's own flag, so the choice is kept while the window is not shown,
    // when isVisible would be false.
    s.drawingTools = !m_ui->bpnl1->isHidden();
    s.riskPercent = tradeTab().edtRiskPercent->text();
    s.reviewed = m_reviewed ? 1 : 0;
    s.higherPeriod = m_training->higherPeriodShown();
    return s;
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return; // restored from the taskbar, not made visible by the program
    // Each show the program makes reloads the settings. With no open session, nothing more
    // happens.
    LoadSettings();
    if (!m_session.isOpen())
        return;
    if (chartTab().edtgpdm->text().isEmpty()) {
        // No stock to restore: the code list is empty (or missing) and nothing was kept.
        ShowMessage(kEmptyCodeList);
        if (m_dataSource) {
            m_dataSource->show();
            m_dataSource->raise();
        }
        return;
    }
    // Otherwise the stretch is restored, or a new one is started if the last one was reviewed.
    resumeTraining();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    m_training->PlaceCodeBox();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_closing) {
        // A closing window asks first. A Yes saves; a No or a failed save ignores the event, so
        // the window stays open.
        const double position = readDouble(QStringView(tradeTab().edtcc->text()), 0);
        if (position >= 0) {
            if (!AskYesNo(position > 0 ? kCloseHolding : kCloseFlat) || !SaveSettings()) {
                event->ignore();
                return;
            }
        }
        // m_closing makes any later close event and the destructor skip the question and the save.
        m_closing = true;
    }
    event->accept();
    // The session is closed and the maker page is opened. Quit is queued, so it runs after this
    // event has been handled.
    m_session.close();
    if (m_openPage)
        m_openPage(MakerPagePath());
    // The login window is hidden by now; closing the main window ends the program.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
