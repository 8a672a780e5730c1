#include "StatisticsView.h"

#include "Database.h"
#include "Dialogs.h"
#include "Excursions.h"
#include "PlotWidget.h"
#include "Statistics.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>
#include <vector>

namespace {

using Text = QString (*)(const TradeStatistics&);

// One figure: the name its value label carries, its caption, its text and its group (0..3), in
// which each figure is a row of caption and value.
struct Figure {
    const char* name;
    const char* caption;
    Text text;
    int column;
};

template <auto Member> QString plain(const TradeStatistics& s) {
    return formatStatistic(s.*Member);
}
template <auto Member> QString percent(const TradeStatistics& s) {
    return formatStatistic(s.*Member, u"%");
}

using S = TradeStatistics;
const Figure kFigures[] = {
    {"closedCycles", "Closed cycles", plain<&S::closedCycles>, 0},
    {"wonCycles", "Cycles won", plain<&S::wonCycles>, 0},
    {"lostCycles", "Cycles lost", plain<&S::lostCycles>, 0},
    {"winRate", "Win rate (realised)", percent<&S::winRate>, 0},
    // the program's own success rate follows here, in column 0
    {"longestWinRun", "Longest run of wins", plain<&S::longestWinRun>, 0},
    {"longestLossRun", "Longest run of losses", plain<&S::longestLossRun>, 0},

    {"averageWin", "Average win", plain<&S::averageWin>, 1},
    {"averageLoss", "Average loss", plain<&S::averageLoss>, 1},
    {"winLossRatio", "Average win / loss", plain<&S::winLossRatio>, 1},
    {"profitFactor", "Profit factor", plain<&S::profitFactor>, 1},
    {"expectancy", "Expectancy per cycle", plain<&S::expectancy>, 1},
    {"largestWin", "Largest win", plain<&S::largestWin>, 1},
    {"largestLoss", "Largest loss", plain<&S::largestLoss>, 1},

    {"initialCapital", "Initial capital", plain<&S::initialCapital>, 2},
    {"returnPercent", "Return", percent<&S::returnPercent>, 2},
    {"maxDrawdown", "Maximum drawdown", plain<&S::maxDrawdown>, 2},
    {"maxDrawdownPercent", "Maximum drawdown of peak", percent<&S::maxDrawdownPercent>, 2},
    {"longestUnderWater", "Longest under water (cycles)", plain<&S::longestUnderWater>, 2},

    {"averageHoldingBars", "Average holding (bars)", plain<&S::averageHoldingBars>, 3},
    {"totalFees", "Total fees", plain<&S::totalFees>, 3},
    {"feesShareOfGrossProfit", "Fees of gross profit", percent<&S::feesShareOfGrossProfit>, 3},
};

// The averages of the excursions, as the figures above: value label name, caption, text, and
// column (0 or 1) of the group's two.
struct Average {
    const char* name;
    const char* caption;
    QString (*text)(const TradeExcursions&);
    int column;
};

template <auto Member> QString excursionPlain(const TradeExcursions& e) {
    return formatStatistic(e.*Member);
}
template <auto Member> QString excursionPercent(const TradeExcursions& e) {
    return formatStatistic(e.*Member, u"%");
}

using E = TradeExcursions;
const Average kAverages[] = {
    {"averageFavourable", "Average favourable", excursionPlain<&E::averageFavourable>, 0},
    {"averageFavourablePercent", "Average favourable of cost", excursionPercent<&E::averageFavourablePercent>,
     0},
    {"keptOfFavourable", "Kept of the favourable", excursionPercent<&E::kept>, 0},
    {"averageAdverse", "Average adverse", excursionPlain<&E::averageAdverse>, 1},
    {"averageAdversePercent", "Average adverse of cost", excursionPercent<&E::averageAdversePercent>, 1},
};

// The table's columns: a cycle's number, then its figures as "%.2f" (the percents' headers say so).
const char* const kExcursionHeaders[] = {"Cycle", "Favourable", "Fav. %", "Adverse", "Adv. %", "Kept %"};

QStringList excursionTexts(const CycleExcursion& c) {
    return {QString::asprintf("%.4d", c.number),  formatStatistic(c.favourable),
            formatStatistic(c.favourablePercent), formatStatistic(c.adverse),
            formatStatistic(c.adversePercent),    formatStatistic(c.kept)};
}

QLabel* valueLabel(QWidget* parent, const QString& name) {
    auto* l = new QLabel(QStringLiteral("-"), parent);
    l->setObjectName(name);
    l->setAccessibleName(name);
    // A figure's text must not widen the page, and with it the main window, when it grows: the
    // values share the width the captions leave, which is ample for any figure.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

StatisticsView::StatisticsView(QTabWidget* pages, std::function<QString()> userName,
                               std::function<QString()> successRate, QObject* parent)
    : QObject(parent), m_userName(std::move(userName)), m_successRate(std::move(successRate)), m_pages(pages),
      m_page(new QWidget) {
    m_page->setObjectName(QStringLiteral("tsStatistics"));
    m_page->setAccessibleName(QStringLiteral("tsStatistics"));
    m_page->setAccessibleDescription(QStringLiteral("statistics"));

    // The four groups of figures in two bands of two, so that the captions leave room for the
    // values in the width the main window gives the tab: groups 0 and 1 side by side, 2 and 3
    // below them.
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    int rows[4] = {1, 0, 0, 0}; // group 0 also holds the program's success rate
    for (const Figure& f : kFigures)
        ++rows[f.column];
    const int secondBand = std::max(rows[0], rows[1]);
    rows[0] = rows[1] = 0;
    rows[2] = rows[3] = secondBand;
    auto place = [&](int column, const QString& caption, QLabel* value) {
        auto* c = new QLabel(caption, m_page);
        c->setBuddy(value);
        value->setAccessibleDescription(caption);
        grid->addWidget(c, rows[column], column % 2 * 2);
        grid->addWidget(value, rows[column], column % 2 * 2 + 1);
        ++rows[column];
    };
    for (const Figure& f : kFigures) {
        QLabel* v = valueLabel(m_page, QStringLiteral("stat_") + QLatin1String(f.name));
        m_values << v;
        place(f.column, QString::fromLatin1(f.caption), v);
        if (std::string_view(f.name) == "winRate") {
            m_successValue = valueLabel(m_page, QStringLiteral("stat_successRate"));
            place(0, QStringLiteral("Success rate (floating)"), m_successValue);
        }
    }
    // Captions keep their width; what is left goes to the values.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setHorizontalSpacing(16);

    // How far each closed cycle ran: the averages as caption and value in two columns, like the
    // figures above, and a row per cycle below them.
    auto* excursions = new QGroupBox(QStringLiteral("How far each trade ran"), m_page);
    excursions->setObjectName(QStringLiteral("grpExcursions"));
    auto* averages = new QGridLayout;
    averages->setVerticalSpacing(2);
    averages->setHorizontalSpacing(16);
    int averageRows[2] = {0, 0};
    for (const Average& a : kAverages) {
        QLabel* v = valueLabel(excursions, QStringLiteral("stat_") + QLatin1String(a.name));
        auto* c = new QLabel(QString::fromLatin1(a.caption), excursions);
        c->setBuddy(v);
        v->setAccessibleDescription(c->text());
        averages->addWidget(c, averageRows[a.column], a.column * 2);
        averages->addWidget(v, averageRows[a.column]++, a.column * 2 + 1);
        m_excursionValues << v;
    }
    averages->setColumnStretch(1, 1);
    averages->setColumnStretch(3, 1);

    m_excursionTable = new QTableWidget(0, int(std::size(kExcursionHeaders)), excursions);
    m_excursionTable->setObjectName(QStringLiteral("grdExcursions"));
    m_excursionTable->setAccessibleName(QStringLiteral("grdExcursions"));
    QStringList headers;
    for (const char* h : kExcursionHeaders)
        headers << QString::fromLatin1(h);
    m_excursionTable->setHorizontalHeaderLabels(headers);
    m_excursionTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_excursionTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_excursionTable->verticalHeader()->setVisible(false);
    // Compact rows, and columns sharing the width the tab has, never asking for more.
    m_excursionTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_excursionTable->verticalHeader()->setDefaultSectionSize(m_excursionTable->fontMetrics().height() + 4);
    m_excursionTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Its height is the group's share of the page, at least the header and three rows: a long
    // history scrolls inside it and leaves the curve its room.
    m_excursionTable->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_excursionTable->setMinimumHeight(m_excursionTable->horizontalHeader()->sizeHint().height() +
                                       3 * m_excursionTable->verticalHeader()->defaultSectionSize() +
                                       2 * m_excursionTable->frameWidth());

    auto* excursionLayout = new QVBoxLayout(excursions);
    excursionLayout->addLayout(averages);
    excursionLayout->addWidget(m_excursionTable, 1);

    // The equity curve above, its distance below the running peak as bars from 0 below it: the
    // bars are as wide as a point's share of the plot, so together they fill a band.
    m_plot = new plot::PlotWidget(m_page);
    m_plot->setObjectName(QStringLiteral("plotStatistics"));
    m_plot->setAccessibleName(QStringLiteral("plotStatistics"));
    m_plot->setBackground(Qt::white);
    m_plot->setPanningEnabled(false);
    m_plot->setLegendVisible(true);
    m_plot->setLegendTextColor(Qt::black);
    m_plot->setMargins(70, 4, 8, 22);
    m_plot->leftAxis()->setBand(0, 68);
    m_plot->leftAxis()->setLabelColor(Qt::black);
    plot::Axis* ddAxis = m_plot->addCustomAxis(72, 100);
    ddAxis->setLabelColor(Qt::black);
    m_plot->bottomAxis()->setLabelColor(Qt::black);
    m_plot->bottomAxis()->setLabelFormatter([](double x) { return QString::number(std::lround(x)); });
    m_plot->cursor()->setActive(false);
    m_equity = m_plot->addLineSeries();
    m_equity->setTitle(QStringLiteral("Equity"));
    m_equity->setShowInLegend(true);
    m_equity->setPen(QPen(QColor(0, 90, 200), 2));
    m_drawdown = m_plot->addBarSeries(ddAxis);
    m_drawdown->setTitle(QStringLiteral("Drawdown"));
    m_drawdown->setShowInLegend(true);
    m_drawdown->setColor(QColor(220, 60, 60));
    connect(m_plot, &plot::PlotWidget::resized, this, &StatisticsView::fitBarWidth);

    auto* layout = new QVBoxLayout(m_page);
    layout->addLayout(grid);
    layout->addWidget(excursions, 1);
    layout->addWidget(m_plot, 2);

    m_pages->addTab(m_page, QStringLiteral("statistics"));
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_pages->widget(index) == m_page)
            refresh();
    });
    show(computeStatistics(std::span<const TradeRow>(), std::span<const double>(), 0.0));
    show(TradeExcursions());
}

StatisticsView::~StatisticsView() = default;

void StatisticsView::refresh() {
    // Reading the rows is the dear part; a hidden tab reads them when it is shown.
    if (!m_pages || m_pages->currentWidget() != m_page)
        return;
    const DbResult<StatisticsAndExcursions> read =
        readStatisticsAndExcursions(Database::instance(), m_userName());
    if (read) {
        show(read->figures);
        show(read->excursions);
        return;
    }
    show(computeStatistics(std::span<const TradeRow>(), std::span<const double>(), 0.0));
    show(TradeExcursions());
    ShowError(read.error());
}

void StatisticsView::show(const TradeStatistics& s) {
    for (qsizetype i = 0; i < m_values.size(); ++i)
        m_values[i]->setText(kFigures[i].text(s));
    m_successValue->setText(m_successRate());

    std::vector<double> x(static_cast<size_t>(s.equity.size()));
    std::iota(x.begin(), x.end(), 0.0);
    m_equity->setPoints(x, s.equity);
    m_drawdown->setPoints(x, s.drawdown, m_drawdown->color());
    // The curve with a little room above and below, so that its ends do not run along the frame.
    if (s.equity.isEmpty()) {
        m_plot->leftAxis()->setAutomatic(true);
    } else {
        const auto [lo, hi] = std::minmax_element(s.equity.cbegin(), s.equity.cend());
        const double pad = std::max((*hi - *lo) * 0.08, std::max(std::abs(*hi), 1.0) * 0.001);
        m_plot->leftAxis()->setRange(*lo - pad, *hi + pad);
    }
    fitBarWidth();
}

void StatisticsView::show(const TradeExcursions& e) {
    for (qsizetype i = 0; i < m_excursionValues.size(); ++i)
        m_excursionValues[i]->setText(kAverages[i].text(e));
    // A long history fills tens of thousands of rows, and the tab refreshes whenever it is shown:
    // only the rows that changed (after an order, the new last one) are written, and no row's
    // change is signalled on its own: the table is repainted once at the end.
    QTableWidget* t = m_excursionTable;
    const int rows = int(e.cycles.size());
    const int filled = std::min(rows, int(m_excursionRows.size()));
    t->setUpdatesEnabled(false);
    t->setRowCount(rows);
    {
        const QSignalBlocker quiet(t->model());
        for (int row = 0; row < rows; ++row) {
            const CycleExcursion& c = e.cycles.at(row);
            if (row < filled && m_excursionRows.at(row) == c)
                continue;
            const QStringList texts = excursionTexts(c);
            for (int column = 0; column < texts.size(); ++column) {
                if (QTableWidgetItem* item = t->item(row, column)) {
                    item->setText(texts.at(column));
                    continue;
                }
                auto* item = new QTableWidgetItem(texts.at(column));
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                t->setItem(row, column, item);
            }
        }
    }
    m_excursionRows = e.cycles;
    t->setUpdatesEnabled(true);
    t->viewport()->update();
}

void StatisticsView::fitBarWidth() {
    // The automatic horizontal range gives every point one unit of the plot width.
    const int points = std::max(1, m_drawdown->count());
    const int width = m_plot->geometryForSize(m_plot->size()).plotRect.width();
    m_drawdown->setBarWidth(std::max(1, static_cast<int>(std::ceil(double(width) / points))));
    // A curve with more than a point for every two pixels is a dense band already: drawn one
    // pixel wide it shows the same and costs a fraction of a wider pen's stroking.
    QPen pen = m_equity->pen();
    pen.setWidth(points * 2 > width ? 1 : 2);
    if (pen != m_equity->pen())
        m_equity->setPen(pen);
}
