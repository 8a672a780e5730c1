/*
 * Runs the data-source window. Each time the program shows it, the code list is cleared, the scan
 * button is enabled and the window is centred. Scan appends the codes that ScanStockCodes returns
 * and then disables itself. Save writes the edited list through SaveCodeList and reports either
 * success or the error with the list file's path, then hides the window.
 */
#include "TForm3.h"

#include "ui_TForm3.h"

#include "CodePage.h"
#include "Dialogs.h"
#include "QuoteFile.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

TForm3::TForm3(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::TForm3>()) {
    m_ui->setupUi(this);
    // A tool window of its own even when it has a parent: on top, caption without buttons.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    connect(m_ui->btn1, &QPushButton::clicked, this, &TForm3::btn1Click);
    connect(m_ui->btn2, &QPushButton::clicked, this, &TForm3::btn2Click);
}

TForm3::~TForm3() = default;

void TForm3::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from minimised, so
    // only shows the program asks for reset the list.
    if (!event->spontaneous())
        FormShow();
}

void TForm3::FormShow() {
    m_ui->mmo1->clear();
    m_ui->btn1->setEnabled(true);
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

void TForm3::btn1Click() {
    for (const QString& code : ScanStockCodes())
        m_ui->mmo1->appendPlainText(code);
    m_ui->btn1->setEnabled(false);
}

void TForm3::btn2Click() {
    QString error;
    if (SaveCodeList(splitLines(m_ui->mmo1->toPlainText()), &error))
        ShowMessage(QStringLiteral("The list of files, saved successfully！"));
    else
        ShowError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(CodeListPath()), error));
    // The window hides whether or not the save succeeded.
    hide();
    m_ui->btn1->setEnabled(true);
}
