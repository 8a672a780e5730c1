#pragma once

#include <QObject>
#include <QString>

#include <functional>

class EquityTab;
namespace Ui {
class EquityTab;
}
namespace plot {
class LineSeries;
class PlotWidget;
} // namespace plot

// The equity curve: one point per snapshot of the user in time order, labelled by
// its serial, on a black chart with a lime line, 200 points to a page with the page counter,
// the vertical scale fitted to the page shown, panning only sideways.
//
// The main window makes one after its form and calls:
//  - afterClosingSale() after a sell that emptied the position appended its snapshot;
//  - savePicture(journal::equityPicturePath(now)) at an account reset, before its deletes, and
//    Rebuild(UserName) after them.
// Showing the tab rebuilds the curve with userName().
class EquityCurveView final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EquityCurveView)

public:
    // The tab must outlive the view; `userName` gives the logged-in user when needed.
    EquityCurveView(EquityTab& tab, std::function<QString()> userName, QObject* parent = nullptr);
    ~EquityCurveView() override;

    // Re-reads every point of the user's snapshots. A database error is shown and leaves the
    // curve empty; false then.
    bool Rebuild(const QString& userName);
    // Automatic axes and 200 points to a page again.
    void afterClosingSale();
    // The chart as JPEG to `path` (its folder is made when missing), whole or not at all; a
    // failure is shown with the path and the reason, and false returned.
    bool savePicture(const QString& path);

    plot::LineSeries* Series10() const { return m_series; }
    // The page counter as painted: "page 1 ,total 1" before any data.
    QString pageText() const;

    static constexpr int kPointsPerPage = 200;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupChart();

    EquityTab& m_tab;
    Ui::EquityTab& m_c;
    std::function<QString()> m_userName;
    plot::LineSeries* m_series = nullptr;
};
