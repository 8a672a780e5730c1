#pragma once

#include <QGroupBox>
#include <memory>

namespace Ui {
class DrawingToolsPanel;
}

// The drawing-tools panel beside the chart: line, colour and zoom buttons.
// The panel owns its form; the part that drives it reaches the controls through ui().
class DrawingToolsPanel final : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrawingToolsPanel)
public:
    explicit DrawingToolsPanel(QWidget* parent = nullptr);
    ~DrawingToolsPanel() override;

    Ui::DrawingToolsPanel& ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::DrawingToolsPanel> m_ui;
};
