/*
 * Builds the settings tab's designer form on itself and keeps it for ui().
 */
#include "SettingsTab.h"

#include "ui_SettingsTab.h"

SettingsTab::SettingsTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::SettingsTab>()) {
    m_ui->setupUi(this);
}

SettingsTab::~SettingsTab() = default;
