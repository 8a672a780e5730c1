/*
 * Builds the equity tab's designer form on itself and keeps it for ui().
 */
#include "EquityTab.h"

#include "ui_EquityTab.h"

EquityTab::EquityTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::EquityTab>()) {
    m_ui->setupUi(this);
}

EquityTab::~EquityTab() = default;
