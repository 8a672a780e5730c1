/*
 * Builds the Account tab's designer form on itself and keeps it for ui().
 */
#include "AccountTab.h"

#include "ui_AccountTab.h"

AccountTab::AccountTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::AccountTab>()) {
    m_ui->setupUi(this);
}

AccountTab::~AccountTab() = default;
