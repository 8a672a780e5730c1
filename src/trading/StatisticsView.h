#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTabWidget>

#include <functional>

class QLabel;
class QTableWidget;
class QWidget;
struct CycleExcursion;
struct TradeExcursions;
struct TradeStatistics;

namespace plot {
class BarSeries;
class LineSeries;
class PlotWidget;
} // namespace plot

// The "statistics" tab: every figure of the logged-in user's trading since the last reset, each
// under its own caption, beside the program's own success rate, and under them the equity curve
// with its drawdown as a shaded band below it; between them how far each closed cycle ran for and
// against the trader (Excursions.h), as averages and as a table of a row per cycle. The page is
// added at the end of pages, which owns it; the view reads the journal and equity rows itself and
// refreshes whenever its tab is shown.
class StatisticsView final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatisticsView)

public:
    // userName gives the account whose rows are shown; successRate the text of the program's own
    // success rate (the floating-profit one), shown as given.
    StatisticsView(QTabWidget* pages, std::function<QString()> userName, std::function<QString()> successRate,
                   QObject* parent = nullptr);
    ~StatisticsView() override;

    // Reads the user's journal and equity rows and the quote files of the stocks traded, computes
    // the figures and the excursions and shows them with the curve. On a database error the tab
    // shows dashes and the error in a message box; a cycle whose quote file cannot be read shows
    // dashes in its row, without a message.
    // While the tab is not the current page this does nothing: showing the tab refreshes it, so
    // a closing sale made with another tab in front costs no reading.
    void refresh();

    QWidget* page() const { return m_page; }
    plot::PlotWidget* plot() const { return m_plot; }
    QTableWidget* excursionTable() const { return m_excursionTable; }

private:
    void show(const TradeStatistics& s);
    void show(const TradeExcursions& e);
    void fitBarWidth();

    std::function<QString()> m_userName;
    std::function<QString()> m_successRate;
    QPointer<QTabWidget> m_pages; // owns the page
    QWidget* m_page;
    plot::PlotWidget* m_plot;
    plot::LineSeries* m_equity;
    plot::BarSeries* m_drawdown;
    QList<QLabel*> m_values; // in the order of the figures' table
    QLabel* m_successValue = nullptr;
    QList<QLabel*> m_excursionValues; // in the order of the averages' table
    QTableWidget* m_excursionTable;
    QList<CycleExcursion> m_excursionRows; // what the table's rows show
};
