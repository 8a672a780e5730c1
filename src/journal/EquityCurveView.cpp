/*
 * Drives the equity tab's plot. The constructor styles the chart, adds one line series and watches
 * the tab. Each time Qt itself shows the tab, the view reloads the user's points through
 * journal::loadEquity and redraws them. Points sit at x = 0, 1, 2, ..., each with its loaded
 * label, and the bottom axis shows that label only at whole x values. The view holds references to
 * the tab and its form, so the tab must outlive it; load and save errors go to ShowError.
 */
#include "EquityCurveView.h"

#include "EquityTab.h"
#include "ui_EquityTab.h"

#include "Dialogs.h"
#include "EquityData.h"
#include "PlotWidget.h"

#include <QAbstractButton>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTabWidget>

#include <cmath>

namespace {

QFont timesFont(int pixelSize, bool bold) {
    QFont f(QStringLiteral("Times New Roman"));
    // The serif hint lets Qt pick another serif face when Times New Roman is not installed.
    f.setStyleHint(QFont::Serif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

const QColor kLime(0, 255, 0);

} // namespace

EquityCurveView::EquityCurveView(EquityTab& tab, std::function<QString()> userName, QObject* parent)
    : QObject(parent), m_tab(tab), m_c(tab.ui()), m_userName(std::move(userName)) {
    setupChart();
    // Show events of the tab reach eventFilter, which rebuilds the curve.
    m_tab.installEventFilter(this);
}

EquityCurveView::~EquityCurveView() = default;

void EquityCurveView::setupChart() {
    plot::PlotWidget* chart = m_c.DBChart1;
    chart->setBackground(Qt::black);
    chart->setPlotBackground(Qt::white);
    chart->setFlat(true);
    chart->setLegendVisible(false);
    chart->setTitle(QStringLiteral("equity curve "));
    chart->setTitleFont(timesFont(19, true));
    chart->setTitleColor(kLime);
    chart->setTitleAlignment(Qt::AlignRight);
    for (plot::Axis* axis : {chart->bottomAxis(), chart->leftAxis()}) {
        axis->setLineColor(Qt::red);
        axis->setLabelColor(Qt::red);
        axis->setGridVisible(false);
        axis->setAutomatic(true);
    }
    chart->setPanningEnabled(true); // the plot pans sideways only
    // Each page shows kPointsPerPage points, and the page readout fills in the current page and
    // the total.
    chart->setPointsPerPage(kPointsPerPage);
    chart->pageNumber()->setFormat(QStringLiteral("page %d ,total %d"));
    chart->pageNumber()->setVisible(true);

    m_series = chart->addLineSeries();
    m_series->setTitle(QStringLiteral("Series10"));
    m_series->setPen(QPen(kLime, 2));
    m_series->setValueMarksVisible(true);
    m_series->setValueMarkFont(timesFont(13, false));
    m_series->setValueMarkColor(Qt::yellow);
    m_series->setValueMarkCalloutColor(Qt::white);
    // The bottom axis names each point by its serial.
    chart->bottomAxis()->setLabelFormatter([this](double x) {
        const double r = std::round(x);
        // With five points, x = 2.0 gives the third point's label, while x = 2.5 or x = 5 give an
        // empty label, so ticks between points or past the last stay blank.
        if (std::abs(x - r) > 1e-6 || r < 0 || r >= m_series->count())
            return QString();
        return m_series->label(static_cast<int>(r));
    });
}

bool EquityCurveView::Rebuild(const QString& userName) {
    const DbResult<journal::EquityPoints> points = journal::loadEquity(userName);
    // The old points go before the load result is checked, so a failed load leaves an empty chart
    // under the error.
    m_series->clear();
    m_series->setActive(true);
    if (points) {
        // Labels are read with the same index as values, so a load must give at least as many
        // labels as values.
        for (size_t i = 0; i < points->values.size(); ++i)
            m_series->add(static_cast<double>(i), points->values[i],
                          points->labels.at(static_cast<qsizetype>(i)));
    }
    plot::PlotWidget* chart = m_c.DBChart1;
    // With fewer points than before, the current page can lie past the last one; it is moved back
    // to the last page.
    if (chart->currentPage() >= chart->pageCount())
        chart->setCurrentPage(chart->pageCount() - 1);
    chart->invalidate();
    if (!points) {
        ShowError(points.error());
        return false;
    }
    return true;
}

void EquityCurveView::afterClosingSale() {
    plot::PlotWidget* chart = m_c.DBChart1;
    // The axes go back to automatic ranges and the page size to kPointsPerPage.
    chart->bottomAxis()->setAutomatic(true);
    chart->leftAxis()->setAutomatic(true);
    chart->setPointsPerPage(kPointsPerPage);
}

bool EquityCurveView::savePicture(const QString& path) {
    QString error;
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also makes missing parent folders and succeeds when the folder is already there.
    if (!QDir().mkpath(folder))
        error = QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
    else if (m_c.DBChart1->saveJpeg(path, &error))
        return true;
    // Both failures end here, with the folder error or saveJpeg's own text.
    ShowError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), error));
    return false;
}

QString EquityCurveView::pageText() const {
    return m_c.DBChart1->pageNumber()->text();
}

bool EquityCurveView::eventFilter(QObject* watched, QEvent* event) {
    // A spontaneous Show comes from the window system, for example after a minimize; only Qt's own
    // showing of the tab, as on a tab switch, rebuilds.
    if (watched == &m_tab && event->type() == QEvent::Show && !event->spontaneous())
        Rebuild(m_userName ? m_userName() : QString());
    return QObject::eventFilter(watched, event);
}
