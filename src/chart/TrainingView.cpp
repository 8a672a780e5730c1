#include "TrainingView.h"

#include "DrawingToolsPanel.h"
#include "SettingsTab.h"
#include "TradeTab.h"
#include "TrainingChartTab.h"
#include "ui_DrawingToolsPanel.h"
#include "ui_SettingsTab.h"
#include "ui_TradeTab.h"
#include "ui_TrainingChartTab.h"

#include "Dialogs.h"
#include "HigherPeriodView.h"
#include "NumberText.h"
#include "PlotWidget.h"
#include "QuoteSeries.h"
#include "ReplaySession.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

using namespace chartlogic;

namespace {

const QColor kRed(255, 0, 0);

QLineEdit* editorOf(QSpinBox* box) {
    return box->findChild<QLineEdit*>();
}

// The candles and volume bars are rows first..last, one each in row order, as DrawBar draws them.
bool showsRows(const ChartLayout& chart, int first, int last) {
    const plot::CandleSeries* candles = chart.candles;
    const int n = last - first + 1;
    return n > 0 && candles->count() == n && chart.volume->count() == n && candles->isSortedByX() &&
           candles->x(0) == first && candles->x(n - 1) == last;
}

} // namespace

// Held by every handler that may load the quote file. When the outermost one ends, after the
// drawing, the report of the loads is shown once; nothing of the view runs after the box, since
// the user may end the program while it is up. A replay step (Next, Back, autoplay) in a grouped
// view reads the stretch again: it repeats no report that was just shown for the same lines.
class TrainingView::LoadReportScope {
public:
    explicit LoadReportScope(TrainingView& view, bool step = false) : m_view(view) {
        if (m_view.m_handlerDepth++ == 0)
            m_view.m_reportOfStep = step;
    }
    ~LoadReportScope() {
        if (--m_view.m_handlerDepth == 0)
            m_view.showLoadReport();
    }
    Q_DISABLE_COPY_MOVE(LoadReportScope)

private:
    TrainingView& m_view;
};

TrainingView::TrainingView(const TrainingParts& parts, const TrainingMenu& menu, ReplaySession& session,
                           QWidget* window)
    : QObject(window), m_chartTab(parts.chart.ui()), m_trade(parts.trade.ui()),
      m_settings(parts.settings.ui()), m_tools(parts.tools.ui()), m_menu(menu), m_session(session),
      m_window(window), m_chart(ChartLayout::build(plotWidgetFor(m_chartTab.Chart1))),
      m_autorun(new QTimer(this)), m_captionTimer(new QTimer(this)) {
    const Ui::TrainingChartTab& c = m_chartTab;
    m_panels = {c.StatusBar1Panel0, c.StatusBar1Panel1, c.StatusBar1Panel2, c.StatusBar1Panel3,
                c.StatusBar1Panel4, c.StatusBar1Panel5, c.StatusBar1Panel6, c.StatusBar1Panel7};
    const Ui::SettingsTab& t = m_settings;
    m_ma = {t.edtma1, t.edtma2, t.edtma3, t.edtma4, t.edtma5, t.edtma6, t.edtma7};
    m_macd = {t.macd1, t.macd2, t.macd3};
    // The readouts change text at every step. At a fixed size a new text repaints the label alone:
    // a label that may change size asks the status bar to lay out again, and the status bar then
    // repaints whole, with the page and tab bar behind it.
    for (QLabel* panel : m_panels)
        panel->setFixedSize(panel->size());
    m_autorun->setObjectName(QStringLiteral("tmrautorun"));
    m_autorun->setInterval(autoplayInterval(m_settings.edt1->text()));
    m_captionTimer->setObjectName(QStringLiteral("Tmrsort"));
    m_captionTimer->setInterval(1000);
    m_captionTimer->start();

    // ChartTool3: dragging the horizontal axis scrolls it, the other way round from panning.
    m_chart.chart->axisScroll()->setActive(true);
    m_chart.chart->axisScroll()->setInverted(true);

    // The edits may already hold periods other than the chart's initial ones.
    for (int k = 1; k <= 7; ++k)
        setMovingAveragePeriod(k, m_ma[k - 1]->text());
    for (int w = 1; w <= 3; ++w)
        setMacdPeriod(w, m_macd[w - 1]->text());
    m_session.setCode(m_chartTab.edtgpdm->text());

    m_higher = std::make_unique<HigherPeriodView>(
        m_session, m_chart, m_chartTab.pnlHigher, plotWidgetFor(m_chartTab.chtHigher),
        m_chartTab.lblHigherBar, m_menu.higherPeriod, [this] { return showDates(); });
    connect(m_higher.get(), &HigherPeriodView::toggled, this, &TrainingView::higherPeriodToggled);

    connectControls();
}

TrainingView::~TrainingView() = default;

void TrainingView::connectControls() {
    connect(m_trade.btnNext, &QPushButton::clicked, this, &TrainingView::nextStep);
    if (m_trade.btnBack)
        connect(m_trade.btnBack, &QPushButton::clicked, this, &TrainingView::stepBack);
    connect(m_trade.btnPlay, &QPushButton::clicked, this, &TrainingView::toggleAutoplay);
    connect(m_settings.edt1, &QLineEdit::textChanged, this, &TrainingView::applySpeed);
    connect(m_autorun, &QTimer::timeout, this, &TrainingView::nextStep);
    connect(m_captionTimer, &QTimer::timeout, this, &TrainingView::TmrsortTimer);
    connect(m_trade.bsSkinButton1, &QPushButton::clicked, this, &TrainingView::addTag);

    // The code box names the stock the session loads.
    connect(m_chartTab.edtgpdm, &QLineEdit::textChanged, this,
            [this](const QString& code) { m_session.setCode(code); });
    // The spin boxes' own signal stays silent while the text is not a number (an emptied
    // field); their editors report every text as typed.
    // setValue() changes the editor with its signals blocked, so both are heard; a text heard
    // twice sets the same period twice.
    for (int k = 1; k <= 7; ++k) {
        auto handler = [this, k](const QString& text) { setMovingAveragePeriod(k, text); };
        connect(editorOf(m_ma[k - 1]), &QLineEdit::textChanged, this, handler);
        connect(m_ma[k - 1], &QSpinBox::textChanged, this, handler);
    }
    for (int w = 1; w <= 3; ++w) {
        auto handler = [this, w](const QString& text) { setMacdPeriod(w, text); };
        connect(editorOf(m_macd[w - 1]), &QLineEdit::textChanged, this, handler);
        connect(m_macd[w - 1], &QSpinBox::textChanged, this, handler);
    }
    connect(m_settings.Button5, &QPushButton::clicked, this, &TrainingView::resetMovingAverages);
    connect(m_settings.Button6, &QPushButton::clicked, this, &TrainingView::resetMacdPeriods);
    connect(m_menu.volumePane, &QAction::triggered, this, &TrainingView::toggleVolumePane);
    connect(m_menu.macdPane, &QAction::triggered, this, &TrainingView::toggleMacdPane);
    // The two buttons are exclusive: one toggle is heard for every change of the choice.
    connect(m_settings.rgxz2Yes, &QRadioButton::toggled, m_higher.get(), &HigherPeriodView::refreshReadout);

    connect(m_menu.enlarge, &QAction::triggered, this, &TrainingView::zoomIn);
    connect(m_menu.shrink, &QAction::triggered, this, &TrainingView::zoomOut);
    connect(m_menu.renew, &QAction::triggered, this, &TrainingView::renewZoom);
    connect(m_tools.btn19, &QPushButton::clicked, this, &TrainingView::zoomIn);
    connect(m_tools.btn20, &QPushButton::clicked, this, &TrainingView::zoomOut);
    connect(m_tools.btn18, &QPushButton::clicked, this, &TrainingView::renewZoom);

    plot::PlotWidget* chart = m_chart.chart;
    // The panes fit themselves to what is in view as each drawing is prepared (ChartLayout gives
    // them their rules); what follows the price range is set before the drawing is painted.
    connect(chart, &plot::PlotWidget::viewFitted, this, &TrainingView::showFittedRange);

    const Period periods[10] = {Period::Day,  Period::Week,  Period::Month, Period::Season, Period::Year,
                                Period::Min5, Period::Min15, Period::Min30, Period::Min60,  Period::Min240};
    for (size_t i = 0; i < m_menu.periods.size(); ++i)
        connect(m_menu.periods[i], &QAction::triggered, this, [this, p = periods[i]] { choosePeriod(p); });
    // No control of the window opens the period menu: it is the chart's context menu.
    chart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(chart, &QWidget::customContextMenuRequested, this, &TrainingView::showPeriodMenu);
}

QLabel* TrainingView::statusPanel(int index) const {
    return index >= 0 && index < static_cast<int>(m_panels.size()) ? m_panels[static_cast<size_t>(index)]
                                                                   : nullptr;
}

void TrainingView::setHigherPeriodShown(bool on) {
    m_higher->setShown(on);
}

bool TrainingView::higherPeriodShown() const {
    return m_higher->isShown();
}

bool TrainingView::showDates() const {
    return !m_settings.rgxz2No->isChecked();
}

void TrainingView::setPrice(double close) {
    emit currentPriceChanged(formatGeneral(close));
}

void TrainingView::noteLoad(const LoadReport& report) {
    // One load per handler as things are; were there more, the last one with something to say wins.
    if (!report.isClean())
        m_loadReport = report;
}

void TrainingView::showLoadReport() {
    const LoadReport report = std::exchange(m_loadReport, LoadReport());
    if (report.isClean())
        return;
    const QString text = loadReportText(report);
    const QString said = m_session.code() + u'\n' + text;
    if (m_reportOfStep && said == m_lastReport)
        return;
    m_lastReport = said;
    if (report.failed())
        ShowError(text);
    else
        ShowMessage(text);
}

// ---------------------------------------------------------------------------------------------
// Replay

void TrainingView::ClearSeries() {
    clearChart();
    m_higher->clear();
}

void TrainingView::clearChart() {
    m_chart.candles->clear();
    m_chart.volume->clear();
    m_chart.marks->clear();
    for (plot::LineSeries* s : m_chart.volma)
        s->clear();
    // The averages and the MACD follow the candles.
    m_chart.candles->refresh();
}

void TrainingView::RestoreTraining() {
    const LoadReportScope scope(*this);
    applyCandleWidth(6);
    m_chart.chart->setPointsPerPage(WindowSize());
    if (!m_session.isOpen())
        return;
    // The chart is empty at start-up; clearing keeps a second show of the window from drawing
    // the stretch twice.
    const ReplaySession::Restored restored = m_session.restore();
    noteLoad(restored.load);
    const std::optional<ReplaySession::Rows>& rows = restored.rows;
    ClearSeries();
    if (!rows)
        return; // a file without rows draws nothing and the next step starts afresh
    const QuoteSeries& s = m_session.series();
    setPrice(s.rows[rows->last].close);
    for (int i = rows->first; i <= rows->last; ++i)
        DrawBar(s.rows[i], i);
    // Every restored row is read out in turn and only the last one stays on screen: read out
    // that one alone.
    ShowQuote(s.rows[rows->last], Readout::C);
    m_chart.candles->refresh();
    m_higher->rebuild();
}

void TrainingView::RandomStart() {
    const LoadReportScope scope(*this);
    if (!m_session.isOpen())
        return;
    const ReplaySession::RandomStart start = m_session.randomStart();
    noteLoad(start.load);
    switch (start.result) {
    case ReplaySession::StartResult::FileError:
        return; // the file's error is all there is to show
    case ReplaySession::StartResult::TooShort:
        ShowMessage(QStringLiteral("The current data are too short, unable to make short-term movements！"));
        return;
    case ReplaySession::StartResult::Started:
        break;
    }
    ClearSeries();
    for (int r = start.rows.first; r <= start.rows.last; ++r)
        AddBar(r);
    m_chart.candles->refresh();
    m_higher->rebuild();
}

void TrainingView::NextBar() {
    const LoadReportScope scope(*this, true);
    // After steps back, Next shows again bars already seen: only a bar never shown before is revealed.
    const bool firstShowing = !m_session.isBehind();
    const ReplaySession::Step step = m_session.next();
    noteLoad(step.load);
    const QuoteSeries& s = m_session.series();
    switch (step.kind) {
    case ReplaySession::StepKind::Nothing:
        return;
    case ReplaySession::StepKind::Reloaded:
        ClearSeries();
        if (step.row >= 0)
            DrawBar(s.rows[step.row], step.row);
        m_higher->rebuild();
        break;
    case ReplaySession::StepKind::EndReached:
        setPrice(s.rows[step.row].close);
        m_autorun->stop();
        ShowMessage(QStringLiteral("Last rows！"));
        emit endOfDataReached();
        break;
    case ReplaySession::StepKind::BarAppended: {
        const Price& row = s.rows[step.row];
        DrawBar(row, step.row);
        ShowQuote(row, Readout::B);
        MarkPriceLimit(row, step.row, QStringLiteral("limited"), QStringLiteral("drop down"));
        setPrice(row.close);
        m_revealedRow = firstShowing ? step.row : -1;
        m_higher->step();
        break;
    }
    case ReplaySession::StepKind::Regrouped:
        ShowPeriod(s.groupSize);
        setPrice(s.rows[step.row].close);
        m_revealedRow = firstShowing ? step.row : -1;
        m_higher->step();
        break;
    }
    emit replayStepped();
    m_chart.candles->refresh();
}

bool TrainingView::stepRefused() {
    if (!m_stepGuard)
        return false;
    const QString text = m_stepGuard();
    if (text.isEmpty())
        return false;
    stopAutoplay();
    ShowMessage(text);
    return true;
}

void TrainingView::nextStep() {
    if (stepRefused())
        return;
    const LoadReportScope scope(*this, true);
    m_revealedRow = -1;
    NextBar();
    UpdateVolumeAverages();
    FitWindow();
    if (m_revealedRow >= 0)
        emit barRevealed(std::exchange(m_revealedRow, -1));
}

void TrainingView::stopAutoplay() {
    if (!m_autorun->isActive())
        return;
    m_autorun->stop();
    m_trade.btnPlay->setText(QStringLiteral("play"));
    m_chart.chart->cursor()->setActive(true);
}

void TrainingView::stepBack() {
    if (stepRefused())
        return;
    const LoadReportScope scope(*this, true);
    if (!m_session.isOpen())
        return;
    if (m_orderOnNewestBar && m_orderOnNewestBar()) {
        ShowMessage(QStringLiteral("An order was placed on this bar: stepping back would hide it."));
        return;
    }
    const ReplaySession::Back back = m_session.back();
    const QuoteSeries& s = m_session.series();
    switch (back.kind) {
    case ReplaySession::BackKind::Nothing:
        return;
    case ReplaySession::BackKind::AtFirstBar:
        ShowMessage(QStringLiteral("This is the first bar of the stretch: there is no step to take back."));
        return;
    case ReplaySession::BackKind::Regrouped:
        ShowPeriod(s.groupSize);
        setPrice(s.rows[back.row].close);
        m_higher->step();
        break;
    case ReplaySession::BackKind::SteppedBack: {
        // The newest bar leaves the chart; the marks and volume averages of the bars that stay are
        // kept as they were. A chart that holds the stretch up to the bar that leaves only loses
        // its newest points; any other is drawn again.
        const int kept = back.row - s.startRow + 1;
        if (showsRows(m_chart, s.startRow, back.row + 1)) {
            m_chart.candles->truncate(kept);
            m_chart.volume->truncate(kept);
        } else {
            m_chart.candles->clear();
            m_chart.volume->clear();
            for (int i = s.startRow; i <= back.row; ++i)
                DrawBar(s.rows[i], i);
        }
        m_chart.marks->keepUpTo(back.row);
        for (plot::LineSeries* average : m_chart.volma)
            average->keepUpTo(m_session.currentRow());
        const Price& row = s.rows[back.row];
        ShowQuote(row, Readout::B);
        allowTrades(limitMove(row.change)); // the bar's limit mark is among the marks kept
        setPrice(row.close);
        m_chart.candles->refresh();
        m_higher->step();
        break;
    }
    }
    emit replaySteppedBack();
    FitWindow();
}

void TrainingView::toggleAutoplay() {
    if (stepRefused())
        return;
    if (m_autorun->isActive()) {
        stopAutoplay();
        return;
    }
    m_autorun->setInterval(autoplayInterval(m_settings.edt1->text()));
    m_autorun->start();
    m_trade.btnPlay->setText(QStringLiteral("pause"));
    m_chart.chart->cursor()->setActive(false);
}

void TrainingView::applySpeed() {
    m_autorun->setInterval(autoplayInterval(m_settings.edt1->text()));
}

void TrainingView::TmrsortTimer() {
    m_trade.btnPlay->setText(m_autorun->isActive() ? QStringLiteral("pause") : QStringLiteral("Play"));
}

// ---------------------------------------------------------------------------------------------
// Bars and readouts

void TrainingView::DrawBar(const Price& row, double x) {
    m_chart.candles->add(x, row.open, row.high, row.low, row.close);
    m_chart.volume->add(x, row.volume, volumeRising(row.change) ? kRed : kFallingVolume);
}

void TrainingView::ShowQuote(const Price& row, Readout readout) {
    const QuoteReadout r = quoteReadout(row, readout, showDates());
    m_chart.quoteBox->setText(r.quoteText);
    if (QLabel* p = statusPanel(r.changePanel))
        p->setText(r.changeText);
    if (QLabel* p = statusPanel(r.datePanel))
        p->setText(r.dateText);
}

void TrainingView::MarkPriceLimit(const Price& row, double x, const QString& upText,
                                  const QString& downText) {
    const LimitMove move = limitMove(row.change);
    if (move == LimitMove::Up)
        m_chart.marks->add(x, row.high, upText, kRed);
    else if (move == LimitMove::Down)
        m_chart.marks->add(x, row.high, downText, kRed);
    allowTrades(move);
}

void TrainingView::allowTrades(LimitMove move) {
    // A limit-up bar locks buying, a limit-down bar selling; any other bar frees both.
    emit tradeAllowed(move != LimitMove::Up, move != LimitMove::Down);
}

void TrainingView::AddBar(int r) {
    const QuoteSeries& s = m_session.series();
    if (r < 0 || r >= s.count)
        return;
    const Price& row = s.rows[r];
    DrawBar(row, r);
    // Readout A writes the change to panel 5 and the date to panel 6.
    ShowQuote(row, Readout::A);
    MarkPriceLimit(row, r, QStringLiteral("harden"), QStringLiteral("Drop stop"));
    setPrice(row.close);
}

void TrainingView::addTag() {
    if (!m_session.isOpen())
        return;
    const QuoteSeries& s = m_session.series();
    const int r = s.currentRow - 1;
    // Before any bar is drawn there is no bar to tag.
    if (r < 0 || r >= s.count)
        return;
    m_chart.marks->add(r, s.rows[r].high, m_trade.Memo1->toPlainText() + QLatin1Char('\r'), kRed);
}

void TrainingView::PlaceCodeBox() {
    QStatusBar* bar = m_chartTab.StatusBar1;
    QLineEdit* box = m_chartTab.edtgpdm;
    box->setGeometry(bar->width() - box->width() - 10, 2, box->width(), bar->height() - 3);
    box->raise();
}

// ---------------------------------------------------------------------------------------------
// Indicators

void TrainingView::setMovingAveragePeriod(int k, const QString& text) {
    if (k < 1 || k > 7)
        return;
    plot::LineSeries* line = m_chart.ma[static_cast<size_t>(k - 1)];
    const std::optional<int> period = positivePeriod(text);
    if (k == 7 && !period)
        return; // the longest average ignores anything but a positive number, title included
    if (period)
        line->setPeriod(*period);
    line->setTitle(QStringLiteral("MA") + text);
    if (m_higher) // built after the averages' first periods are set; it takes them then
        m_higher->followAverages();
}

void TrainingView::resetMovingAverages() {
    const int periods[7] = {5, 10, 20, 60, 120, 240, 480};
    // Each text runs its change handler, also when the box held that number already.
    for (int i = 0; i < 7; ++i) {
        m_ma[i]->setValue(periods[i]);
        setMovingAveragePeriod(i + 1, m_ma[i]->text());
    }
}

void TrainingView::setMacdPeriod(int which, const QString& text) {
    plot::MacdSeries* m = m_chart.macd;
    // While the user types, a field may be empty: the periods never go below 1 in effect.
    const int p = macdPeriod(text);
    switch (which) {
    case 1:
        m->setPeriods(p, m->fastPeriod(), m->signalPeriod());
        break;
    case 2:
        m->setPeriods(m->slowPeriod(), p, m->signalPeriod());
        break;
    case 3:
        m->setPeriods(m->slowPeriod(), m->fastPeriod(), p);
        break;
    default:
        return;
    }
    m->setTitle(
        macdTitle(editorOf(m_macd[0])->text(), editorOf(m_macd[1])->text(), editorOf(m_macd[2])->text()));
}

void TrainingView::resetMacdPeriods() {
    const int periods[3] = {26, 12, 9};
    for (int i = 0; i < 3; ++i) {
        m_macd[i]->setValue(periods[i]);
        setMacdPeriod(i + 1, m_macd[i]->text());
    }
}

void TrainingView::UpdateVolumeAverages() {
    if (!m_session.isOpen())
        return;
    const plot::BarSeries* vol = m_chart.volume;
    const int last = vol->lastVisible();
    const int sizes[3] = {5, 10, 20};
    for (size_t i = 0; i < 3; ++i) {
        if (const auto avg = volumeAverage(vol->values(), last, sizes[i]))
            m_chart.volma[i]->add(m_session.currentRow(), *avg);
    }
}

void TrainingView::toggleVolumePane() {
    // The action is checkable: Qt has flipped its mark already, so the pane's own state decides.
    if (m_volumeShown) {
        m_chart.priceAxis->setBand(0, 80);
        m_chart.volume->setActive(false);
    } else {
        m_chart.priceAxis->setBand(0, 60);
        m_chart.volume->setActive(true);
    }
    m_volumeShown = !m_volumeShown;
    m_menu.volumePane->setChecked(m_volumeShown);
}

void TrainingView::toggleMacdPane() {
    if (m_macdShown)
        m_chart.macdAxis->setBand(100, 100);
    else
        m_chart.macdAxis->setBand(80, 100);
    m_macdShown = !m_macdShown;
    m_menu.macdPane->setChecked(m_macdShown);
}

// ---------------------------------------------------------------------------------------------
// Visible window

int TrainingView::candleWidth() const {
    return m_chart.candles->candleWidth();
}

int TrainingView::WindowSize() const {
    return windowSize(m_chart.chart->width(), candleWidth());
}

void TrainingView::applyCandleWidth(int width) {
    m_chart.candles->setCandleWidth(width);
    m_chart.volume->setBarWidth(width);
}

void TrainingView::FitWindow() {
    const int n = WindowSize();
    plot::PlotWidget* chart = m_chart.chart;
    chart->setPointsPerPage(n);
    m_chart.volume->setBarWidth(candleWidth());
    chart->bottomAxis()->setAutomatic(true);
    // The price and volume panes follow their fit rules; the next drawing fits them.
    m_chart.priceAxis->setAutomatic(true);
    m_chart.volumeAxis->setAutomatic(true);
    if (m_session.isOpen()) {
        const plot::CandleSeries* candles = m_chart.candles;
        if (candles->visibleCount() >= n && candles->count() > 0) {
            // Bars are only ever appended in increasing x: the newest is the greatest.
            const double newest = candles->x(candles->count() - 1);
            chart->bottomAxis()->setRange(newest - n, newest);
        }
    }
}

// Runs as each drawing's ranges are fitted, before it is painted: the log base and the
// golden-section box follow the price range of that drawing, the candles in view.
void TrainingView::showFittedRange() {
    if (m_chart.candles->visibleCount() <= 0)
        return; // no candle in view: the price range and all that follows it stay
    plot::Axis* price = m_chart.priceAxis;
    const double low = price->shownMinimum();
    const double high = price->shownMaximum();
    if (low > 1)
        price->setLogBase(low);
    const QString gold = goldenSectionText(low, high);
    if (m_chart.goldenSectionBox->text() != gold)
        m_chart.goldenSectionBox->setText(gold);
}

void TrainingView::zoomIn() {
    zoomTo(enlargedWidth(candleWidth()));
}

void TrainingView::zoomOut() {
    zoomTo(shrunkWidth(candleWidth()));
}

void TrainingView::zoomTo(int width) {
    if (width == candleWidth())
        return;
    applyCandleWidth(width);
    m_chart.chart->bottomAxis()->setAutomatic(true);
    FitWindow();
}

void TrainingView::renewZoom() {
    m_chart.candles->setCandleWidth(6);
    FitWindow();
}

void TrainingView::candleStepUp() {
    stepCandleWidth(steppedUpWidth(candleWidth()));
}

void TrainingView::candleStepDown() {
    stepCandleWidth(steppedDownWidth(candleWidth()));
}

void TrainingView::stepCandleWidth(int width) {
    if (width != candleWidth()) {
        m_chart.candles->setCandleWidth(width);
        m_chart.chart->setPointsPerPage(WindowSize());
        m_chart.chart->bottomAxis()->setAutomatic(true);
    }
    m_chart.volume->setBarWidth(candleWidth());
}

void TrainingView::scrollBars(int delta) {
    m_chart.chart->bottomAxis()->scrollBy(delta);
}

// ---------------------------------------------------------------------------------------------
// Period views

bool TrainingView::ShowPeriod(int groupSize) {
    const LoadReportScope scope(*this);
    const std::optional<QuoteSeries> tmp = m_session.grouped(groupSize);
    if (!tmp) {
        ShowMessage(QStringLiteral("尚未载入！"));
        return false;
    }
    noteLoad(tmp->lastLoad);
    clearChart();
    for (int r = 0; r < tmp->count; ++r)
        DrawBar(tmp->rows[r], r);
    // Each grouped row is read out in turn; only the last one stays on screen.
    if (tmp->count > 0)
        ShowQuote(tmp->rows[tmp->count - 1], Readout::D);
    m_chart.candles->refresh();
    FitWindow();
    return true;
}

void TrainingView::choosePeriod(Period period) {
    const LoadReportScope scope(*this);
    const PeriodInfo info = periodInfo(period);
    switch (period) {
    case Period::Day:
        break;
    case Period::Min5:
        FitWindow();
        m_chart.quoteBox->setText(info.prefix + m_chart.quoteBox->text());
        break;
    case Period::Week:
    case Period::Month:
    case Period::Season:
    case Period::Year:
        if (!ShowPeriod(info.groupSize))
            return;
        m_chart.quoteBox->setText(info.prefix + m_chart.quoteBox->text());
        break;
    case Period::Min15:
    case Period::Min30:
    case Period::Min60:
    case Period::Min240:
        if (!ShowPeriod(info.groupSize))
            return;
        FitWindow();
        m_chart.quoteBox->setText(info.prefix + m_chart.quoteBox->text());
        break;
    }
    m_panels[4]->setText(info.panelText);
    m_higher->setViewPeriod(period);
}

void TrainingView::showPeriodMenu(const QPoint& pos) {
    emit periodMenuOpening();
    m_chart.chart->drawTool()->setDrawingEnabled(false);
    m_menu.periodMenu->popup(m_chart.chart->mapToGlobal(pos));
}
