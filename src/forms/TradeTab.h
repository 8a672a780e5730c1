#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TradeTab;
}

// The "trade" tab: the account's figures, the buy and sell sizing, the order buttons, the replay buttons and
// the memo for the reason and tags. The tab owns its form; the part that drives it reaches the controls
// through ui().
class TradeTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TradeTab)
public:
    explicit TradeTab(QWidget* parent = nullptr);
    ~TradeTab() override;

    Ui::TradeTab& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::TradeTab> m_ui;
};
