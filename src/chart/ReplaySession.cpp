#include "ReplaySession.h"

#include "ChartLogic.h"
#include "QuoteFile.h"

#include <QRandomGenerator>

ReplaySession::ReplaySession(QRandomGenerator& random) : m_random(random) {}

void ReplaySession::open() {
    m_stock = QuoteSeries();
    m_newest = 0;
    m_open = true;
}

void ReplaySession::close() {
    m_stock = QuoteSeries();
    m_newest = 0;
    m_open = false;
}

void ReplaySession::setStretch(int startRow, int endRow) {
    m_stock.startRow = startRow;
    m_stock.endRow = endRow;
}

LoadReport ReplaySession::load() {
    m_stock.fileName = QuoteFilePath(m_code);
    if (m_stock.fileName.isEmpty()) {
        // A code that would name a file outside the quote folder is named itself, not its path.
        m_stock.rows.clear();
        m_stock.count = 0;
        m_stock.lastLoad = LoadReport{};
        m_stock.lastLoad.error =
            QStringLiteral("Cannot read the quote file of the stock code \"%1\": a code may not hold a path, "
                           "\"..\" or control characters.")
                .arg(m_code);
        return m_stock.lastLoad;
    }
    m_stock.groupSize = 1;
    m_stock.LoadFile();
    m_stock.CalcChange();
    return m_stock.lastLoad;
}

ReplaySession::Restored ReplaySession::restore() {
    if (!m_open)
        return {};
    Restored restored{std::nullopt, load()};
    // A saved stretch outside the file (say the file was replaced by a shorter one) is clamped to
    // the rows that exist, so the user finds the chart as close to where they stopped as the file
    // allows.
    const std::optional<chartlogic::Stretch> stretch =
        chartlogic::clampStretch(m_stock.startRow, m_stock.endRow, m_stock.count);
    if (!stretch) {
        m_stock.currentRow = 0;
        return restored;
    }
    m_stock.startRow = stretch->start;
    m_stock.endRow = stretch->end;
    m_stock.currentRow = m_newest = stretch->end + 1;
    restored.rows = Rows{stretch->start, stretch->end};
    return restored;
}

ReplaySession::RandomStart ReplaySession::randomStart() {
    if (!m_open)
        return {StartResult::FileError, {}, {}};
    // A file that cannot be read moves nothing; its error is in the report.
    LoadReport report = load();
    if (report.failed())
        return {StartResult::FileError, {}, std::move(report)};
    if (m_stock.count <= kHistoryBars) {
        m_stock.currentRow = 1;
        return {StartResult::TooShort, {}, std::move(report)};
    }
    const int a = static_cast<int>(m_random.bounded(kHistoryBars, m_stock.count));
    m_stock.startRow = a - kHistoryBars;
    m_stock.endRow = a - 1;
    m_stock.currentRow = m_newest = a;
    return {StartResult::Started, {a - kHistoryBars, a - 1}, std::move(report)};
}

ReplaySession::Step ReplaySession::next() {
    if (!m_open)
        return {StepKind::Nothing, -1};
    switch (chartlogic::replayStep(m_stock)) {
    case chartlogic::Step::Fresh: {
        // A fresh series (the settings were re-read), one without rows, or a cursor below 0:
        // reload and start again from the first row.
        LoadReport report = load();
        if (m_stock.count >= 1) {
            m_stock.currentRow = m_newest = 1;
            return {StepKind::Reloaded, 0, std::move(report)};
        }
        m_stock.currentRow = m_newest = 0;
        return {StepKind::Reloaded, -1, std::move(report)};
    }
    case chartlogic::Step::End:
        return {StepKind::EndReached, m_stock.count - 1};
    case chartlogic::Step::Base: {
        const int a = m_stock.currentRow;
        m_stock.endRow = a;
        m_stock.currentRow = a + 1;
        m_newest = std::max(m_newest, m_stock.currentRow);
        return {StepKind::BarAppended, a};
    }
    case chartlogic::Step::Grouped:
        m_stock.currentRow = m_stock.currentRow + 1;
        m_stock.endRow = m_stock.currentRow;
        m_newest = std::max(m_newest, m_stock.currentRow);
        return {StepKind::Regrouped, m_stock.currentRow};
    }
    return {StepKind::EndReached, m_stock.count - 1};
}

ReplaySession::Back ReplaySession::back() {
    if (!m_open || m_stock.count < 1 || m_stock.currentRow <= 0)
        return {BackKind::Nothing, -1};
    if (m_stock.groupSize > 1) {
        // A grouped step shows rows up to the cursor itself.
        if (m_stock.endRow <= m_stock.startRow || m_stock.currentRow > m_stock.count - 1)
            return {BackKind::AtFirstBar, m_stock.endRow};
        m_stock.currentRow = m_stock.currentRow - 1;
        m_stock.endRow = m_stock.currentRow;
        return {BackKind::Regrouped, m_stock.currentRow};
    }
    // The base period shows rows up to the one before the cursor; one of them always stays.
    if (m_stock.currentRow - 1 <= m_stock.startRow || m_stock.currentRow > m_stock.count)
        return {BackKind::AtFirstBar, m_stock.currentRow - 1};
    m_stock.currentRow = m_stock.currentRow - 1;
    m_stock.endRow = m_stock.currentRow - 1;
    return {BackKind::SteppedBack, m_stock.endRow};
}

bool ReplaySession::jumpTo(int row) {
    if (row >= m_stock.count)
        return false;
    m_stock.currentRow = m_newest = row;
    m_stock.startRow = row;
    m_stock.endRow = row;
    return true;
}

bool ReplaySession::findDate(double date) {
    if (m_stock.count <= 0)
        return false;
    m_stock.FindDate(0, m_stock.count - 1, date);
    if (!m_stock.found)
        return false;
    m_stock.currentRow = m_newest = m_stock.foundRow;
    m_stock.startRow = m_stock.foundRow / 2;
    m_stock.endRow = m_stock.foundRow;
    return true;
}

std::optional<QuoteSeries> ReplaySession::grouped(int groupSize) {
    if (!m_open || m_stock.count < 1)
        return std::nullopt;
    QuoteSeries tmp;
    tmp.fileName = m_stock.fileName;
    tmp.groupSize = groupSize;
    m_stock.groupSize = groupSize;
    tmp.startRow = m_stock.startRow;
    tmp.endRow = m_stock.endRow;
    tmp.LoadRange();
    tmp.CalcChange();
    tmp.currentRow = tmp.count;
    return tmp;
}
