#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class JournalTab;
}

// The "transaction log" tab: the journal grid, its header with the trade count and the export button.
// The tab owns its form; the part that drives it reaches the controls through ui().
class JournalTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JournalTab)
public:
    explicit JournalTab(QWidget* parent = nullptr);
    ~JournalTab() override;

    Ui::JournalTab& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::JournalTab> m_ui;
};
