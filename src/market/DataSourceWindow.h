#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class DataSourceWindow;
}

// The data-source window: scans the Stock folder into a list of codes the user may edit, and
// saves the list to datalist.txt. Stays on top, centred, without caption buttons; hidden until
// shown, and hidden again after a save. It also imports CSV files of daily bars as quote files.
class DataSourceWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataSourceWindow)

public:
    explicit DataSourceWindow(QWidget* parent = nullptr);
    ~DataSourceWindow() override;

    // Scan: appends the codes of the Stock folder to the list; the button stays disabled until
    // the list is saved or the window is shown again.
    void scanStockFolder();
    // Save: writes the list to datalist.txt, reports the outcome, hides the window.
    void saveCodeList();

    // Import CSV: picks CSV files, asks each one's stock code, asks before replacing a quote file,
    // writes each through the CSV import, tells what was written and left out, and then rebuilds
    // the code list (the list is the scan of the Stock folder, saved to datalist.txt). A file
    // whose import fails has its error shown and changes nothing; the others still go ahead.
    void importCsv();

    // The file picker (a multi-selection open dialog unless replaced): the chosen paths, none
    // when cancelled.
    using CsvPicker = std::function<QStringList()>;
    void setCsvPicker(CsvPicker picker) { m_pickCsv = std::move(picker); }
    // Asks the stock code for a CSV file, offering proposed (the file name); no value skips
    // the file.
    using CodeAsker = std::function<std::optional<QString>(const QString& csvPath, const QString& proposed)>;
    void setCodeAsker(CodeAsker asker) { m_askCode = std::move(asker); }

protected:
    // FormShow: an empty list and the scan button enabled.
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    QStringList pickCsvFiles();
    std::optional<QString> askCode(const QString& csvPath, const QString& proposed);

    std::unique_ptr<Ui::DataSourceWindow> m_ui;
    CsvPicker m_pickCsv;
    CodeAsker m_askCode;
};
