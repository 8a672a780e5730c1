#include "TrainingChartTab.h"

#include "ui_TrainingChartTab.h"

TrainingChartTab::TrainingChartTab(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TrainingChartTab>()) {
    m_ui->setupUi(this);
}

TrainingChartTab::~TrainingChartTab() = default;
