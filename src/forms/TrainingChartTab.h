#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TrainingChartTab;
}

// The "Training" tab: the price chart, beside it the higher period's chart with its readout (hidden
// until asked for), the status bar of readouts and the stock-code box below them.
// The tab owns its form; the part that drives it reaches the controls through ui().
class TrainingChartTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrainingChartTab)
public:
    explicit TrainingChartTab(QWidget* parent = nullptr);
    ~TrainingChartTab() override;

    Ui::TrainingChartTab& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::TrainingChartTab> m_ui;
};
