#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class SettingsTab;
}

// The "system settings" tab: indicator periods, fees, the initial capital, the replay speed and the date
// display. The tab owns its form; the part that drives it reaches the controls through ui().
class SettingsTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsTab)
public:
    explicit SettingsTab(QWidget* parent = nullptr);
    ~SettingsTab() override;

    Ui::SettingsTab& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::SettingsTab> m_ui;
};
