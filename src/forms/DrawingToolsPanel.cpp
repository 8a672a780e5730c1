/*
 * Builds the drawing-tools group box's designer form on itself and keeps it for ui().
 */
#include "DrawingToolsPanel.h"

#include "ui_DrawingToolsPanel.h"

DrawingToolsPanel::DrawingToolsPanel(QWidget* parent)
    : QGroupBox(parent), m_ui(std::make_unique<Ui::DrawingToolsPanel>()) {
    m_ui->setupUi(this);
}

DrawingToolsPanel::~DrawingToolsPanel() = default;
