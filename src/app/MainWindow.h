#pragma once

#include "Navigation.h"
#include "OrderDesk.h"
#include "ReplaySession.h"
#include "Review.h"
#include "Settings.h"
#include "TrainerState.h"

#include <QRandomGenerator>
#include <QSet>

#include <QMainWindow>
#include <functional>
#include <memory>

namespace Ui {
class AccountTab;
class EquityTab;
class JournalTab;
class MainWindow;
class SettingsTab;
class TradeTab;
class TrainingChartTab;
} // namespace Ui
class TrainingView;
class TradingPanel;
class JournalView;
class EquityCurveView;
class ReasonViewer;
class AccountModel;
class OrderDesk;
class QActionGroup;
enum class OrderSide;

// The main window: a thin shell that owns its form, the trainer state and one object per concern,
// and carries the show, resize and close handlers and the settings load and save.
class ChartTools;
class KeyBindings;
class Skins;
class StatisticsView;
class ReviewView;
class WaitingOrderBook;
class WaitingOrdersView;
struct WaitingOrder;
class WindowDrag;

class MainWindow final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Ui::MainWindow& ui() { return *m_ui; }
    // The account's counters: the one set the orders, the replay and the settings use.
    TrainerState& state();
    AccountModel& account();
    TradingPanel* trading() { return m_trading.get(); }
    JournalView* journal() { return m_journal.get(); }
    EquityCurveView* equity() { return m_equity.get(); }
    ReplaySession& session() { return m_session; }
    QRandomGenerator& random() { return m_random; } // tests seed it
    TrainingView* training() { return m_training.get(); }
    // The windows that menu commands open; owned elsewhere.
    void setDataSourceWindow(QWidget* w) { m_dataSource = w; }
    void setAccountWindow(QWidget* w) { m_accountWindow = w; }
    // The reason viewer, made once after the main window: the journal grid opens it.
    void setReasonViewer(ReasonViewer* viewer);
    // Opens the farewell page when the main window closes; tests replace it.
    void setPageOpener(std::function<void(const QString&)> open) { m_openPage = std::move(open); }

    // Reads the logged-in user's section of config.ini (UserName(), CurrentUser.h) into the
    // controls, the counters and the replay session (published as xtcsh).
    void LoadSettings();
    // Writes the controls and the state to config.ini at once; false (after telling the user)
    // when the file could not be written, which leaves the old file as it was.
    bool SaveSettings();

    // "Random&R": a random stock from the code list at a random start.
    void randomStock();
    // Enter in the code box: the typed stock at a random start.
    void typedStock();
    // The start line of edtksh: the chart empties and the next step adds that row.
    void jumpToStartLine();
    // The date of dtp1, formatted with edtRqgs: the replay goes on from that date.
    void jumpToDate();
    // Buy and Sell: the order, then the settings save and the journal refresh, also when refused.
    void placeBuy();
    void placeSell();
    // "Review": ends the stretch and shows what came after it (refused while shares are held).
    void reviewStretch();
    bool isReviewing() const;
    // After the settings load: the stretch as it was left, or a new random start when it was reviewed.
    void resumeTraining();
    // "INITIALIZE": the account starts over after the user agreed.
    void askAndResetAccount();

    int skin() const;
    // The login window puts the user name into the account-name box after a login.
    void setAccountName(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void wireMenu();
    void ensureFolders();
    void runOrder(OrderSide side);
    // Places an order as one unit of work with the waiting orders it ends (`filled`: the waiting
    // order it fills, or null for a manual order); then the chart, equity, statistics and journal.
    DeskResult storeOrder(OrderSide side, const OrderContext& context, const WaitingOrder* filled);
    // Fills what waits for a price on the bar just revealed (row of the session's series).
    void fillWaitingOrders(int row);
    // A new stretch cancels every waiting order, with a notice, and leaves a review.
    void cancelWaitingOrders();
    void leaveStretch();
    // Draws the chosen stock from a random start when the navigation allows, then shows its text.
    void startStock(const navigation::Outcome& outcome);
    // The controls and the state as config.ini keeps them.
    UserSettings currentSettings();
    class OrderSettings;
    std::unique_ptr<OrderSettings> m_orderSettings;
    std::unique_ptr<OrderDesk> m_desk;
    void storeInitialCapital(const QString& text);
    void showTradeCount(const QString& text);

    std::unique_ptr<Ui::MainWindow> m_ui;
    QRandomGenerator m_random; // random starts; seeded from the system
    ReplaySession m_session{m_random};
    std::unique_ptr<TrainingView> m_training;
    std::unique_ptr<TradingPanel> m_trading;
    std::unique_ptr<EquityCurveView> m_equity;
    std::unique_ptr<JournalView> m_journal;
    std::function<void(const QString&)> m_openPage;
    QWidget* m_dataSource = nullptr;
    QWidget* m_accountWindow = nullptr;
    std::unique_ptr<ChartTools> m_chartTools;
    std::unique_ptr<Skins> m_skins;
    std::unique_ptr<KeyBindings> m_keys;
    std::unique_ptr<WindowDrag> m_drag;
    std::unique_ptr<StatisticsView> m_statistics;
    std::unique_ptr<WaitingOrderBook> m_waitingOrders;
    std::unique_ptr<WaitingOrdersView> m_waitingView;
    std::unique_ptr<ReviewView> m_review;
    QList<StretchExit> m_exits; // the closing sales of this stretch, for its review
    bool m_reviewed = false;    // the stretch was reviewed: the next start is a new random one
    // The bars traded on in this run ("code:cursor"): a step back never takes one of them away.
    QSet<QString> m_orderBars;
    QString orderBarKey() const;
    // The forms of the parts, as the main window's form holds them.
    Ui::TrainingChartTab& chartTab() const;
    Ui::TradeTab& tradeTab() const;
    Ui::AccountTab& accountTab() const;
    Ui::SettingsTab& settingsTab() const;
    Ui::JournalTab& journalTab() const;
    Ui::EquityTab& equityTab() const;
    bool m_closing = false; // a confirmed close saved already
    bool m_loading = false; // the settings load fills the controls: nothing is written back
};
