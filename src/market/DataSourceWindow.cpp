/*
 * A tool window that lists the stock codes found in the Stock folder, lets the user edit that
 * list, saves it as the code list file and imports CSV files of daily bars as quote files. The
 * scan button appends codes to the text box and is then disabled until a save or a fresh show
 * enables it again. The import sends each picked file through the CSV conversion, then rebuilds
 * the list by the same scan-and-save path as the buttons. Callbacks set on the window can take the
 * place of the file dialog and the code prompt.
 */
#include "DataSourceWindow.h"

#include "ui_DataSourceWindow.h"

#include "CodePage.h"
#include "CsvImport.h"
#include "Dialogs.h"
#include "QuoteFile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QScreen>
#include <QShowEvent>

DataSourceWindow::DataSourceWindow(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::DataSourceWindow>()) {
    m_ui->setupUi(this);
    // A tool window of its own even when it has a parent: on top, caption without buttons.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    connect(m_ui->btn1, &QPushButton::clicked, this, &DataSourceWindow::scanStockFolder);
    connect(m_ui->btn2, &QPushButton::clicked, this, &DataSourceWindow::saveCodeList);
    connect(m_ui->btnImport, &QPushButton::clicked, this, &DataSourceWindow::importCsv);
}

DataSourceWindow::~DataSourceWindow() = default;

void DataSourceWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising, so
    // only a show by the program clears the list and recentres the window.
    if (!event->spontaneous())
        FormShow();
}

void DataSourceWindow::FormShow() {
    m_ui->mmo1->clear();
    m_ui->btn1->setEnabled(true);
    // screen() can be null before the window has been placed, so the primary screen is used then;
    // the frame rectangle is centred in the screen's area left free of task bars.
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

void DataSourceWindow::scanStockFolder() {
    for (const QString& code : ScanStockCodes())
        m_ui->mmo1->appendPlainText(code);
    // The scan appends, so a second press before a save would list every code twice.
    m_ui->btn1->setEnabled(false);
}

void DataSourceWindow::saveCodeList() {
    QString error;
    if (SaveCodeList(splitLines(m_ui->mmo1->toPlainText()), &error))
        ShowMessage(QStringLiteral("The list of files, saved successfully！"));
    else
        ShowError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(CodeListPath()), error));
    // The window hides whether the save succeeded or failed.
    hide();
    m_ui->btn1->setEnabled(true);
}

QStringList DataSourceWindow::pickCsvFiles() {
    // A picker set through setCsvPicker takes the place of the dialog.
    if (m_pickCsv)
        return m_pickCsv();
    return QFileDialog::getOpenFileNames(this, QStringLiteral("Import CSV"), QString(),
                                         QStringLiteral("CSV files (*.csv);;All files (*)"));
}

std::optional<QString> DataSourceWindow::askCode(const QString& csvPath, const QString& proposed) {
    if (m_askCode)
        return m_askCode(csvPath, proposed);
    bool ok = false;
    const QString code =
        QInputDialog::getText(this, QStringLiteral("Import CSV"),
                              QStringLiteral("Stock code for %1:").arg(QFileInfo(csvPath).fileName()),
                              QLineEdit::Normal, proposed, &ok);
    // Only Cancel skips the file; OK with an empty box returns an empty code, which is still
    // tried.
    if (!ok)
        return std::nullopt;
    return code;
}

void DataSourceWindow::importCsv() {
    const QStringList files = pickCsvFiles();
    QStringList summary;
    int written = 0;
    for (const QString& path : files) {
        const std::optional<QString> asked = askCode(path, defaultStockCode(path));
        if (!asked)
            continue; // the user skipped this file
        const QString code = asked->trimmed();
        if (quoteFileExists(code) &&
            !AskOkCancel(QStringLiteral("The quote file of %1 exists. Replace it with the bars of \"%2\"?")
                             .arg(code, QDir::toNativeSeparators(path)),
                         {}, true)) {
            // A declined replacement is only noted in the summary and leaves the old quote file as
            // it was.
            summary << QStringLiteral("%1 was not imported: the quote file of %2 was kept.")
                           .arg(QDir::toNativeSeparators(path), code);
            continue;
        }
        const CsvImportReport report = importCsvFile(path, code);
        if (!report.ok()) {
            // Errors are shown at once, one dialog per file, and are not added to the summary.
            ShowError(report.error);
            continue;
        }
        ++written;
        summary << importSummary(code, report);
    }
    // With nothing written the list is not rebuilt; the summary is shown only if some replacement
    // was declined.
    if (written == 0) {
        if (!summary.isEmpty())
            ShowMessage(summary.join(u'\n'));
        return;
    }

    // The new codes join the list the way the window's own buttons build it: scan, then save.
    m_ui->mmo1->clear();
    scanStockFolder();
    QString error;
    const bool saved = SaveCodeList(splitLines(m_ui->mmo1->toPlainText()), &error);
    // Re-enabled because scanStockFolder disables the scan button.
    m_ui->btn1->setEnabled(true);
    if (saved)
        summary << QStringLiteral("The list of files, saved successfully！");
    ShowMessage(summary.join(u'\n'));
    // The summary is shown before the save error, so the import results appear even when the list
    // could not be written.
    if (!saved)
        ShowError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(CodeListPath()), error));
}
