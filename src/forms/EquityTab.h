#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class EquityTab;
}

// The "equity curve " tab: the chart of the cash after each closed cycle.
// The tab owns its form; the part that drives it reaches the controls through ui().
class EquityTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EquityTab)
public:
    explicit EquityTab(QWidget* parent = nullptr);
    ~EquityTab() override;

    Ui::EquityTab& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::EquityTab> m_ui;
};
