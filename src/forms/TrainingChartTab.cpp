#include "TrainingChartTab.h"

#include "ui_TrainingChartTab.h"

TrainingChartTab::TrainingChartTab(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TrainingChartTab>()) {
    m_ui->setupUi(this);
    // The higher period's chart is shown on request; until then the price chart has the width.
    m_ui->pnlHigher->hide();
}

TrainingChartTab::~TrainingChartTab() = default;
