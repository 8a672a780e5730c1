/*
 * Builds the journal tab's designer form on itself and keeps it for ui().
 */
#include "JournalTab.h"

#include "ui_JournalTab.h"

JournalTab::JournalTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::JournalTab>()) {
    m_ui->setupUi(this);
}

JournalTab::~JournalTab() = default;
