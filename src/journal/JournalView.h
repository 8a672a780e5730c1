#pragma once

#include "JournalModel.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QAbstractButton;
class QLabel;
class QLCDNumber;
class QModelIndex;
class QTableView;
class QWidget;
class JournalTab;
class ReasonViewer;
namespace Ui {
class JournalTab;
}

// The "transaction log" tab: the grid of the account's journal rows in xh order (buys red, the
// rest blue), sorted by a click on a column title, the trade number above it, the reason viewer
// on a double-click and the export button below it.
//
// The main window makes one after its form and the reason viewer, and then calls:
//  - RefreshJournal(account) at the end of every Buy or Sell click (executed or not);
//  - showTradeCount(TradeCount) after the settings load and after each buy;
//  - clearTradeCount() and closeJournal() at an account reset (the grid stays empty until the
//    next refresh).
// Showing the tab refreshes the grid with accountName(); btndc exports with it. What the journal core
// reports (a failed read, the export's outcome) this view shows in a message box.
class JournalView final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JournalView)

public:
    // The tab and `viewer` must outlive the view. `accountName` gives the text of the
    // account-name box at the moment it is needed.
    JournalView(JournalTab& tab, ReasonViewer* viewer, std::function<QString()> accountName,
                QObject* parent = nullptr);
    ~JournalView() override;

    // Re-reads the account's rows in xh order; a title-click sort ends, the
    // markers stay. A database error is shown and leaves the grid empty.
    void RefreshJournal(const QString& accountName);

    // Empties the grid; title clicks do nothing until the next refresh.
    void closeJournal();

    // The trade number above the grid ("%1d"), or nothing.
    void showTradeCount(int tradeCount);
    void clearTradeCount();
    QString tradeCountText() const { return m_ledText; }

    // The title click of a grid column (see JournalSortProxy), under the busy cursor; a failed
    // read of the column is shown after it.
    void SortGridByColumn(int column);
    // Opens the reason viewer for the row at `index` (a grid index) without blocking.
    void openReason(const QModelIndex& index);
    // Export: reads the account's rows once for tradeLog/<yyyymmddhhnnss>.txt and for the grid,
    // which then shows them in xh order with the last row current (a title-click sort ends), and
    // shows the outcome: where the file went, or why there is none. A failed read empties the grid.
    void exportToFile();

    JournalModel* model() const { return m_model; }
    JournalSortProxy* proxy() const { return m_proxy; }
    // The wall clock that names export files (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupGrid();
    void setupHeaderStrip();
    void fitColumns();
    void columnResizedByUser(int column, int oldSize, int newSize);

    JournalTab& m_tab;
    Ui::JournalTab& m_c;
    ReasonViewer* m_viewer;
    std::function<QString()> m_accountName;
    std::function<QDateTime()> m_clock;
    JournalModel* m_model;
    JournalSortProxy* m_proxy;
    QString m_ledText;
    std::array<double, JournalModel::ColumnCount> m_weights{};
    bool m_fitting = false;
};
