/*
 * Builds the trade tab's designer form on itself and keeps it for ui().
 */
#include "TradeTab.h"

#include "ui_TradeTab.h"

TradeTab::TradeTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::TradeTab>()) {
    m_ui->setupUi(this);
}

TradeTab::~TradeTab() = default;
