#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class AccountTab;
}

// The "Account" tab: the start line, the trade counts, the cash account and the start date.
// The tab owns its form; the part that drives it reaches the controls through ui().
class AccountTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccountTab)
public:
    explicit AccountTab(QWidget* parent = nullptr);
    ~AccountTab() override;

    Ui::AccountTab& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::AccountTab> m_ui;
};
