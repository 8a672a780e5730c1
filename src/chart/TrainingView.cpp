#include "TrainingView.h"

#include "Dialogs.h"
#include "NumberText.h"
#include "PlotWidget.h"
#include "QuoteFile.h"
#include "TrainerState.h"
#include "Tstock.h"
#include "ui_TForm1.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <memory>

using namespace chartlogic;

namespace {

constexpr int kHistoryBars = 60; // bars drawn before a random start's first step

const QColor kRed(255, 0, 0);
const QColor kFallingVolume(31, 241, 241);

QLineEdit* editorOf(QSpinBox* box) {
    return box->findChild<QLineEdit*>();
}

} // namespace

TrainingView::TrainingView(Ui::TForm1& ui, TrainerState& state, QWidget* window)
    : QObject(window), m_ui(ui), m_state(state), m_window(window),
      m_chart(ChartLayout::build(plotWidgetFor(ui.Chart1))), m_autorun(new QTimer(this)),
      m_captionTimer(new QTimer(this)) {
    m_autorun->setObjectName(QStringLiteral("tmrautorun"));
    m_autorun->setInterval(autoplayInterval(m_ui.edt1->text()));
    m_captionTimer->setObjectName(QStringLiteral("Tmrsort"));
    m_captionTimer->setInterval(1000);
    m_captionTimer->start();

    // ChartTool3: dragging the horizontal axis scrolls it, the other way round from panning.
    m_chart.chart->axisScroll()->setActive(true);
    m_chart.chart->axisScroll()->setInverted(true);

    // The edits may already hold periods other than the chart's initial ones.
    QSpinBox* maEdits[7] = {m_ui.edtma1, m_ui.edtma2, m_ui.edtma3, m_ui.edtma4,
                            m_ui.edtma5, m_ui.edtma6, m_ui.edtma7};
    for (int k = 1; k <= 7; ++k)
        edtmaChange(k, maEdits[k - 1]->text());
    macdChange(1, m_ui.macd1->text());
    macdChange(2, m_ui.macd2->text());
    macdChange(3, m_ui.macd3->text());

    connectControls();
}

TrainingView::~TrainingView() = default;

void TrainingView::connectControls() {
    connect(m_ui.btnNext, &QPushButton::clicked, this, &TrainingView::btnNextClick);
    connect(m_ui.btnPlay, &QPushButton::clicked, this, &TrainingView::btnPlayClick);
    connect(m_ui.edt1, &QLineEdit::textChanged, this, &TrainingView::edt1Change);
    connect(m_autorun, &QTimer::timeout, this, &TrainingView::btnNextClick);
    connect(m_captionTimer, &QTimer::timeout, this, &TrainingView::TmrsortTimer);
    connect(m_ui.bsSkinButton1, &QPushButton::clicked, this, &TrainingView::bsSkinButton1Click);

    QSpinBox* maEdits[7] = {m_ui.edtma1, m_ui.edtma2, m_ui.edtma3, m_ui.edtma4,
                            m_ui.edtma5, m_ui.edtma6, m_ui.edtma7};
    // The spin boxes' own signal stays silent while the text is not a number (an emptied
    // field); their editors report every text as typed.
    // setValue() changes the editor with its signals blocked, so both are heard; a text heard
    // twice sets the same period twice.
    for (int k = 1; k <= 7; ++k) {
        auto handler = [this, k](const QString& text) { edtmaChange(k, text); };
        connect(editorOf(maEdits[k - 1]), &QLineEdit::textChanged, this, handler);
        connect(maEdits[k - 1], &QSpinBox::textChanged, this, handler);
    }
    QSpinBox* macdEdits[3] = {m_ui.macd1, m_ui.macd2, m_ui.macd3};
    for (int w = 1; w <= 3; ++w) {
        auto handler = [this, w](const QString& text) { macdChange(w, text); };
        connect(editorOf(macdEdits[w - 1]), &QLineEdit::textChanged, this, handler);
        connect(macdEdits[w - 1], &QSpinBox::textChanged, this, handler);
    }
    connect(m_ui.Button5, &QPushButton::clicked, this, &TrainingView::Button5Click);
    connect(m_ui.Button6, &QPushButton::clicked, this, &TrainingView::Button6Click);
    connect(m_ui.ncjl, &QAction::triggered, this, &TrainingView::ncjlClick);
    connect(m_ui.MACD4, &QAction::triggered, this, &TrainingView::MACD4Click);

    connect(m_ui.N24, &QAction::triggered, this, &TrainingView::N24Click);
    connect(m_ui.N25, &QAction::triggered, this, &TrainingView::N25Click);
    connect(m_ui.N26, &QAction::triggered, this, &TrainingView::N26Click);
    connect(m_ui.btn19, &QPushButton::clicked, this, &TrainingView::N24Click);
    connect(m_ui.btn20, &QPushButton::clicked, this, &TrainingView::N25Click);
    connect(m_ui.btn18, &QPushButton::clicked, this, &TrainingView::N26Click);

    plot::PlotWidget* chart = m_chart.chart;
    connect(chart, &plot::PlotWidget::resized, this, &TrainingView::RefitView);
    connect(chart, &plot::PlotWidget::scrolled, this, &TrainingView::RefitView);
    connect(chart, &plot::PlotWidget::afterPaint, this, &TrainingView::RefitView);

    connect(m_ui.NDay, &QAction::triggered, this, &TrainingView::NDayClick);
    connect(m_ui.NWeek, &QAction::triggered, this, &TrainingView::NWeekClick);
    connect(m_ui.NMonth, &QAction::triggered, this, &TrainingView::NMonthClick);
    connect(m_ui.NSeason, &QAction::triggered, this, &TrainingView::NSeasonClick);
    connect(m_ui.NYear, &QAction::triggered, this, &TrainingView::NYearClick);
    connect(m_ui.N5Min, &QAction::triggered, this, &TrainingView::N5MinClick);
    connect(m_ui.N15Min, &QAction::triggered, this, &TrainingView::N15MinClick);
    connect(m_ui.N30min, &QAction::triggered, this, &TrainingView::N30minClick);
    connect(m_ui.N60min, &QAction::triggered, this, &TrainingView::N60minClick);
    connect(m_ui.N240min, &QAction::triggered, this, &TrainingView::N240minClick);
    // No control of the window opens the period menu: it is the chart's context menu.
    chart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(chart, &QWidget::customContextMenuRequested, this, &TrainingView::showPeriodMenu);
}

QLabel* TrainingView::statusPanel(int index) const {
    switch (index) {
    case 0:
        return m_ui.StatusBar1Panel0;
    case 1:
        return m_ui.StatusBar1Panel1;
    case 2:
        return m_ui.StatusBar1Panel2;
    case 3:
        return m_ui.StatusBar1Panel3;
    case 4:
        return m_ui.StatusBar1Panel4;
    case 5:
        return m_ui.StatusBar1Panel5;
    case 6:
        return m_ui.StatusBar1Panel6;
    case 7:
        return m_ui.StatusBar1Panel7;
    default:
        return nullptr;
    }
}

bool TrainingView::showDates() const {
    return !m_ui.rgxz2No->isChecked();
}

void TrainingView::setPrice(double close) {
    m_ui.edtdqj->setText(formatGeneral(close));
}

// ---------------------------------------------------------------------------------------------
// Replay

void TrainingView::ClearSeries() {
    m_chart.Series1->clear();
    m_chart.Series2->clear();
    m_chart.Series9->clear();
    for (plot::LineSeries* s : m_chart.volma)
        s->clear();
    // The averages and the MACD follow the candles.
    m_chart.Series1->refresh();
}

void TrainingView::RestoreTraining() {
    applyCandleWidth(6);
    m_chart.chart->setPointsPerPage(WindowSize());

    Tstock* s = m_state.CurStock.get();
    if (!s)
        return;
    s->fileName = QuoteFilePath(m_ui.edtgpdm->text());
    s->groupSize = 1;
    s->LoadFile();
    s->CalcChange();

    // The chart is empty at start-up; clearing keeps a second show of the window from drawing
    // the stretch twice.
    ClearSeries();
    // A saved stretch outside the file (say the file was replaced by a shorter one) is clamped
    // to the rows that exist, so the user finds the chart as close to where they stopped as the
    // file allows. A file without rows draws nothing and the next step starts afresh.
    const std::optional<Stretch> stretch = clampStretch(s->startRow, s->endRow, s->count);
    if (!stretch) {
        s->currentRow = 0;
        return;
    }
    s->startRow = stretch->start;
    s->endRow = stretch->end;

    setPrice(s->rows[s->endRow].close);
    for (int i = s->startRow; i <= s->endRow; ++i)
        DrawBar(s->rows[i], i);
    // Every restored row is read out in turn and only the last one stays on screen: read out
    // that one alone.
    ShowQuote(s->rows[s->endRow], Readout::C);
    s->currentRow = s->endRow + 1;
    m_chart.Series1->refresh();
}

void TrainingView::RandomStart() {
    Tstock* s = m_state.CurStock.get();
    if (!s)
        return;
    s->fileName = QuoteFilePath(m_ui.edtgpdm->text());
    s->groupSize = 1;
    s->LoadFile();
    s->CalcChange();
    if (s->count <= kHistoryBars) {
        ShowMessage(QStringLiteral("The current data are too short, unable to make short-term movements！"));
        s->currentRow = 1;
        return;
    }
    ClearSeries();
    const int a = static_cast<int>(QRandomGenerator::global()->bounded(kHistoryBars, s->count));
    s->currentRow = a - kHistoryBars;
    s->startRow = s->currentRow;
    for (int i = 0; i < kHistoryBars; ++i)
        AddBar();
    s->endRow = s->currentRow - 1;
}

void TrainingView::NextBar() {
    Tstock* s = m_state.CurStock.get();
    if (!s)
        return;
    switch (replayStep(*s)) {
    case Step::Fresh:
        // A fresh series (the settings were re-read), one without rows, or a cursor below 0:
        // reload and start again from the first row.
        ClearSeries();
        s->fileName = QuoteFilePath(m_ui.edtgpdm->text());
        s->groupSize = 1;
        s->LoadFile();
        s->CalcChange();
        s->currentRow = 0;
        if (s->count >= 1) {
            DrawBar(s->rows[0], 0);
            s->currentRow = 1;
        }
        break;
    case Step::End:
        setPrice(s->rows[s->count - 1].close);
        m_autorun->stop();
        ShowMessage(QStringLiteral("Last rows！"));
        break;
    case Step::Base: {
        const int a = s->currentRow;
        const Price& row = s->rows[a];
        DrawBar(row, a);
        s->endRow = a;
        ShowQuote(row, Readout::B);
        MarkPriceLimit(row, a, QStringLiteral("limited"), QStringLiteral("drop down"));
        setPrice(row.close);
        s->currentRow = a + 1;
        break;
    }
    case Step::Grouped:
        s->currentRow = s->currentRow + 1;
        s->endRow = s->currentRow;
        ShowPeriod(s->groupSize);
        setPrice(s->rows[s->currentRow].close);
        break;
    }
    ++m_state.TradeInterval;
    m_chart.Series1->refresh();
}

void TrainingView::btnNextClick() {
    NextBar();
    UpdateVolumeAverages();
    FitWindow();
}

void TrainingView::btnPlayClick() {
    m_autorun->setInterval(autoplayInterval(m_ui.edt1->text()));
    if (m_autorun->isActive())
        m_autorun->stop();
    else
        m_autorun->start();
    const bool on = m_autorun->isActive();
    m_ui.btnPlay->setText(on ? QStringLiteral("pause") : QStringLiteral("play"));
    m_chart.chart->cursor()->setActive(!on);
}

void TrainingView::edt1Change() {
    m_autorun->setInterval(autoplayInterval(m_ui.edt1->text()));
}

void TrainingView::TmrsortTimer() {
    m_ui.btnPlay->setText(m_autorun->isActive() ? QStringLiteral("pause") : QStringLiteral("Play"));
}

// ---------------------------------------------------------------------------------------------
// Bars and readouts

void TrainingView::DrawBar(const Price& row, double x) {
    m_chart.Series1->add(x, row.open, row.high, row.low, row.close);
    m_chart.Series2->add(x, row.volume, volumeRising(row.change) ? kRed : kFallingVolume);
}

void TrainingView::ShowQuote(const Price& row, Readout readout) {
    const QuoteReadout r = quoteReadout(row, readout, showDates());
    m_chart.ChartTool2->setText(r.quoteText);
    if (QLabel* p = statusPanel(r.changePanel))
        p->setText(r.changeText);
    if (QLabel* p = statusPanel(r.datePanel))
        p->setText(r.dateText);
}

void TrainingView::MarkPriceLimit(const Price& row, double x, const QString& upText,
                                  const QString& downText) {
    switch (limitMove(row.change)) {
    case LimitMove::Up:
        m_chart.Series9->add(x, row.high, upText, kRed);
        m_ui.btnBuy->setEnabled(false);
        break;
    case LimitMove::Down:
        m_chart.Series9->add(x, row.high, downText, kRed);
        m_ui.btnSell->setEnabled(false);
        break;
    case LimitMove::None:
        m_ui.btnBuy->setEnabled(true);
        m_ui.btnSell->setEnabled(true);
        break;
    }
}

void TrainingView::AddBar() {
    Tstock* s = m_state.CurStock.get();
    if (!s || s->currentRow < 0 || s->currentRow >= s->count)
        return;
    const int r = s->currentRow;
    const Price& row = s->rows[r];
    DrawBar(row, r);
    // Readout A writes the change to panel 5 and the date to panel 6.
    ShowQuote(row, Readout::A);
    MarkPriceLimit(row, r, QStringLiteral("harden"), QStringLiteral("Drop stop"));
    setPrice(row.close);
    m_chart.Series1->refresh();
    RefitView();
    s->currentRow = r + 1;
}

void TrainingView::bsSkinButton1Click() {
    const Tstock* s = m_state.CurStock.get();
    if (!s)
        return;
    const int r = s->currentRow - 1;
    // Before any bar is drawn there is no bar to tag.
    if (r < 0 || r >= s->count)
        return;
    m_chart.Series9->add(r, s->rows[r].high, m_ui.Memo1->toPlainText() + QLatin1Char('\r'), kRed);
}

void TrainingView::PlaceCodeBox() {
    QStatusBar* bar = m_ui.StatusBar1;
    QLineEdit* box = m_ui.edtgpdm;
    box->setGeometry(bar->width() - box->width() - 10, 2, box->width(), bar->height() - 3);
    box->raise();
    RefitView();
}

// ---------------------------------------------------------------------------------------------
// Indicators

void TrainingView::edtmaChange(int k, const QString& text) {
    if (k < 1 || k > 7)
        return;
    plot::LineSeries* line = m_chart.ma[static_cast<size_t>(k - 1)];
    const std::optional<int> period = positivePeriod(text);
    if (k == 7 && !period)
        return; // the longest average ignores anything but a positive number, title included
    if (period)
        line->setPeriod(*period);
    line->setTitle(QStringLiteral("MA") + text);
}

void TrainingView::Button5Click() {
    QSpinBox* edits[7] = {m_ui.edtma1, m_ui.edtma2, m_ui.edtma3, m_ui.edtma4,
                          m_ui.edtma5, m_ui.edtma6, m_ui.edtma7};
    const int periods[7] = {5, 10, 20, 60, 120, 240, 480};
    // Each text runs its change handler, also when the box held that number already.
    for (int i = 0; i < 7; ++i) {
        edits[i]->setValue(periods[i]);
        edtmaChange(i + 1, edits[i]->text());
    }
}

void TrainingView::macdChange(int which, const QString& text) {
    plot::MacdSeries* m = m_chart.Series8;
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
        macdTitle(editorOf(m_ui.macd1)->text(), editorOf(m_ui.macd2)->text(), editorOf(m_ui.macd3)->text()));
}

void TrainingView::Button6Click() {
    QSpinBox* edits[3] = {m_ui.macd1, m_ui.macd2, m_ui.macd3};
    const int periods[3] = {26, 12, 9};
    for (int i = 0; i < 3; ++i) {
        edits[i]->setValue(periods[i]);
        macdChange(i + 1, edits[i]->text());
    }
}

void TrainingView::UpdateVolumeAverages() {
    const Tstock* s = m_state.CurStock.get();
    if (!s)
        return;
    const plot::BarSeries* vol = m_chart.Series2;
    const int last = vol->lastVisible();
    const int sizes[3] = {5, 10, 20};
    for (size_t i = 0; i < 3; ++i) {
        if (const auto avg = volumeAverage(vol->values(), last, sizes[i]))
            m_chart.volma[i]->add(s->currentRow, *avg);
    }
}

void TrainingView::ncjlClick() {
    // The action is checkable: Qt has flipped its mark already, so the pane's own state decides.
    if (m_volumeShown) {
        m_chart.priceAxis->setBand(0, 80);
        m_chart.Series2->setActive(false);
    } else {
        m_chart.priceAxis->setBand(0, 60);
        m_chart.Series2->setActive(true);
    }
    m_volumeShown = !m_volumeShown;
    m_ui.ncjl->setChecked(m_volumeShown);
}

void TrainingView::MACD4Click() {
    if (m_macdShown)
        m_chart.macdAxis->setBand(100, 100);
    else
        m_chart.macdAxis->setBand(80, 100);
    m_macdShown = !m_macdShown;
    m_ui.MACD4->setChecked(m_macdShown);
}

// ---------------------------------------------------------------------------------------------
// Visible window

int TrainingView::candleWidth() const {
    return m_chart.Series1->candleWidth();
}

int TrainingView::WindowSize() const {
    return windowSize(m_chart.chart->width(), candleWidth());
}

void TrainingView::applyCandleWidth(int width) {
    m_chart.Series1->setCandleWidth(width);
    m_chart.Series2->setBarWidth(width);
}

void TrainingView::FitWindow() {
    const int n = WindowSize();
    plot::PlotWidget* chart = m_chart.chart;
    chart->setPointsPerPage(n);
    m_chart.Series2->setBarWidth(candleWidth());
    chart->bottomAxis()->setAutomatic(true);
    if (m_state.CurStock) {
        const plot::CandleSeries* candles = m_chart.Series1;
        if (candles->visibleCount() < n || candles->count() == 0) {
            m_chart.priceAxis->setAutomatic(true);
        } else {
            // Bars are only ever appended in increasing x: the newest is the greatest.
            const double newest = candles->x(candles->count() - 1);
            chart->bottomAxis()->setRange(newest - n, newest);
        }
    }
    RefitView();
}

void TrainingView::RefitView() {
    const plot::CandleSeries* candles = m_chart.Series1;
    const int n = candles->visibleCount();
    const int first = candles->firstVisible();
    if (n <= 0 || first < 0)
        return;
    // The visible indexes are those of the last drawing: bars may have gone since.
    const int last = std::min(first + n - 1, candles->count() - 1);
    if (last < first)
        return;
    double low = candles->low(first);
    double high = candles->high(first);
    for (int i = first + 1; i <= last; ++i) {
        low = std::min(low, candles->low(i));
        high = std::max(high, candles->high(i));
    }
    const plot::BarSeries* vol = m_chart.Series2;
    double top = 0;
    for (int i = first, end = std::min(last, vol->count() - 1); i <= end; ++i)
        top = std::max(top, vol->value(i));

    // Setting a range repaints the chart and every paint comes back here: change only what
    // differs, so the round ends.
    plot::Axis* price = m_chart.priceAxis;
    if (price->isAutomatic() || price->minimum() != low || price->maximum() != high)
        price->setRange(low, high);
    if (low > 1 && price->logBase() != low)
        price->setLogBase(low);
    plot::Axis* volume = m_chart.volumeAxis;
    const double volTop = top * 1.1;
    if (volume->isAutomatic() || volume->minimum() != 0 || volume->maximum() != volTop)
        volume->setRange(0, volTop);
    const QString gold = goldenSectionText(low, high);
    if (m_chart.ToolsGold->text() != gold)
        m_chart.ToolsGold->setText(gold);
}

void TrainingView::N24Click() {
    zoomTo(enlargedWidth(candleWidth()));
}

void TrainingView::N25Click() {
    zoomTo(shrunkWidth(candleWidth()));
}

void TrainingView::zoomTo(int width) {
    if (width == candleWidth())
        return;
    applyCandleWidth(width);
    m_chart.chart->bottomAxis()->setAutomatic(true);
    FitWindow();
}

void TrainingView::N26Click() {
    m_chart.Series1->setCandleWidth(6);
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
        m_chart.Series1->setCandleWidth(width);
        m_chart.chart->setPointsPerPage(WindowSize());
        m_chart.chart->bottomAxis()->setAutomatic(true);
    }
    m_chart.Series2->setBarWidth(candleWidth());
}

void TrainingView::scrollBars(int delta) {
    m_chart.chart->bottomAxis()->scrollBy(delta);
}

// ---------------------------------------------------------------------------------------------
// Period views

bool TrainingView::ShowPeriod(int groupSize) {
    Tstock* cur = m_state.CurStock.get();
    if (!cur || cur->count < 1) {
        ShowMessage(QStringLiteral("尚未载入！"));
        return false;
    }
    auto tmp = std::make_unique<Tstock>();
    tmp->fileName = cur->fileName;
    tmp->groupSize = groupSize;
    cur->groupSize = groupSize;
    tmp->startRow = cur->startRow;
    tmp->endRow = cur->endRow;
    tmp->LoadRange();
    tmp->CalcChange();
    tmp->currentRow = 0;

    ClearSeries();
    for (int r = 0; r < tmp->count; ++r) {
        DrawBar(tmp->rows[r], r);
        tmp->currentRow = r + 1;
    }
    // Each grouped row is read out in turn; only the last one stays on screen.
    if (tmp->count > 0)
        ShowQuote(tmp->rows[tmp->count - 1], Readout::D);
    m_chart.Series1->refresh();
    FitWindow();
    return true;
}

void TrainingView::choosePeriod(Period period) {
    const PeriodInfo info = periodInfo(period);
    switch (period) {
    case Period::Day:
        break;
    case Period::Min5:
        FitWindow();
        m_chart.ChartTool2->setText(info.prefix + m_chart.ChartTool2->text());
        break;
    case Period::Week:
    case Period::Month:
    case Period::Season:
    case Period::Year:
        if (!ShowPeriod(info.groupSize))
            return;
        m_chart.ChartTool2->setText(info.prefix + m_chart.ChartTool2->text());
        break;
    case Period::Min15:
    case Period::Min30:
    case Period::Min60:
    case Period::Min240:
        if (!ShowPeriod(info.groupSize))
            return;
        FitWindow();
        m_chart.ChartTool2->setText(info.prefix + m_chart.ChartTool2->text());
        break;
    }
    m_ui.StatusBar1Panel4->setText(info.panelText);
}

void TrainingView::showPeriodMenu(const QPoint& pos) {
    emit periodMenuOpening();
    m_chart.chart->drawTool()->setDrawingEnabled(false);
    m_ui.pmzqqh->popup(m_chart.chart->mapToGlobal(pos));
}
