/*
 * Ties the tab's form to a JournalModel viewed through a JournalSortProxy, and sets up the
 * headers, font, palette and column widths of the grid. Two header subclasses draw over the stock
 * painting: sort markers taken from the proxy's MarkerRole, and a triangle at the current row.
 * Column widths follow m_weights: fitColumns spreads the viewport's width by those proportions,
 * and a resize by the user turns the current pixel widths into the new weights. The event filter
 * refits the columns when the viewport is resized and re-reads the journal when the tab is shown
 * by the program. Export clears the sort, then either hands the exported keys to the model or
 * closes it.
 */
#include "JournalView.h"

#include "JournalTab.h"
#include "ui_JournalTab.h"

#include "Dialogs.h"
#include "JournalExport.h"
#include "ReasonViewer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLCDNumber>
#include <QLabel>
#include <QPainter>
#include <QTableView>

namespace {

// Column titles with their sort marker: a small triangle at the right end of the title, up or
// down, drawn for every column whose marker is set.
class MarkerHeader final : public QHeaderView {
public:
    explicit MarkerHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    // The base painting runs inside save/restore so any painter state it changes cannot leak into
    // the marker drawn after it.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        if (!model())
            return;
        const auto marker = static_cast<JournalSortProxy::Marker>(
            model()->headerData(logicalIndex, Qt::Horizontal, JournalSortProxy::MarkerRole).toInt());
        // Sections narrower than 12 px get no marker, so the 8 px triangle never covers the whole
        // title.
        if (marker == JournalSortProxy::Marker::None || rect.width() < 12)
            return;
        const int h = 4, w = 8;
        // The triangle is 8 px wide and 4 high, centred 7 px in from the right edge: with
        // rect.right() at 100, cx is 93 and the base runs from x 89 to 97.
        const int cx = rect.right() - 7, cy = rect.center().y();
        QPolygon triangle;
        // Up puts the base at cy + 2 and the apex at cy - 2; the other branch mirrors it.
        if (marker == JournalSortProxy::Marker::Up)
            triangle << QPoint(cx - w / 2, cy + h / 2) << QPoint(cx + w / 2, cy + h / 2)
                     << QPoint(cx, cy - h / 2);
        else
            triangle << QPoint(cx - w / 2, cy - h / 2) << QPoint(cx + w / 2, cy - h / 2)
                     << QPoint(cx, cy + h / 2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::ButtonText));
        painter->drawPolygon(triangle);
        painter->restore();
    }
};

// The row indicator: a narrow strip left of the rows with a triangle at the current row.
class RowIndicator final : public QHeaderView {
public:
    explicit RowIndicator(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        setSectionsClickable(false);
        setHighlightSections(false);
    }

    // 14 px leaves room for the triangle, which spans from left + 4 to left + 9.
    QSize sizeHint() const override { return {14, QHeaderView::sizeHint().height()}; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        const QItemSelectionModel* selection = selectionModel();
        // logicalIndex is a row of the view's model (the proxy), so it compares directly with the
        // selection's current row.
        if (!selection || selection->currentIndex().row() != logicalIndex)
            return;
        const int cy = rect.center().y(), left = rect.left() + 4;
        const QPolygon triangle{QPoint(left, cy - 4), QPoint(left, cy + 4), QPoint(left + 5, cy)};
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::ButtonText));
        painter->drawPolygon(triangle);
        painter->restore();
    }
};

// The busy cursor of database work, put back however the work ends.
class BusyCursor {
public:
    // Qt stacks override cursors, so each restore in the destructor removes just the one this
    // object set.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// "宋体" 14 px; that family is not on Linux, so the first installed Simplified Chinese font
// stands in for it.
QFont gridFont(const QFont& base) {
    QFont f = base;
    // Qt tries the families in order; when no Simplified Chinese font is installed, only the two
    // named families are listed and Qt's own fallback applies.
    QStringList families{QStringLiteral("宋体"), QStringLiteral("SimSun")};
    const QStringList cjk = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    if (!cjk.isEmpty())
        families.append(cjk.front());
    f.setFamilies(families);
    f.setPixelSize(14);
    return f;
}

} // namespace

JournalView::JournalView(JournalTab& tab, ReasonViewer* viewer, std::function<QString()> accountName,
                         QObject* parent)
    : QObject(parent), m_tab(tab), m_c(tab.ui()), m_viewer(viewer), m_accountName(std::move(accountName)),
      m_clock([] { return QDateTime::currentDateTime(); }), m_model(new JournalModel(this)),
      m_proxy(new JournalSortProxy(this)) {
    m_model->setRowForegrounds(QColor(255, 0, 0), QColor(0, 0, 255));
    m_proxy->setSourceModel(m_model);
    // The weights are filled before setupGrid, because setupGrid ends with fitColumns, which
    // divides by their sum.
    for (int i = 0; i < JournalModel::ColumnCount; ++i)
        m_weights[static_cast<size_t>(i)] = JournalModel::kRelativeWidths[static_cast<size_t>(i)];
    setupHeaderStrip();
    setupGrid();
    connect(m_c.btndc, &QAbstractButton::clicked, this, &JournalView::exportToFile);
    // The model reads rows while the grid paints and reports a failure after the paint.
    connect(m_model, &JournalModel::readFailed, this, [](const QString& text) { ShowError(text); });
    // Lets eventFilter see the tab's Show events, which trigger a refresh.
    m_tab.installEventFilter(this);
}

JournalView::~JournalView() = default;

void JournalView::setupHeaderStrip() {
    m_c.RzStatusPane2->clear();
    m_c.RzStatusPane1->setText(QStringLiteral("Times"));
    QFont f = m_c.RzStatusPane1->font();
    f.setBold(true);
    f.setPointSize(std::max(f.pointSize(), 16));
    m_c.RzStatusPane1->setFont(f);
    m_c.RzStatusPane1->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    m_c.RzLEDDisplay1->setSegmentStyle(QLCDNumber::Flat);
    m_c.RzLEDDisplay1->setStyleSheet(QStringLiteral("QLCDNumber { background-color: black; color: red; }"));
    clearTradeCount();
}

void JournalView::setupGrid() {
    QTableView* g = m_c.dbgrdh1;
    auto* header = new MarkerHeader(g);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSortIndicatorShown(false);
    // Titles start at the left, so a narrow column still shows the start of its title.
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    g->setHorizontalHeader(header);
    auto* indicator = new RowIndicator(g);
    // Copies the row height of the stock vertical header, so rows keep their height after the
    // swap.
    indicator->setDefaultSectionSize(g->verticalHeader()->defaultSectionSize());
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    g->setVerticalHeader(indicator);
    g->setSortingEnabled(false);
    // The view creates its selection model in setModel, so the connection below must come after
    // this call.
    g->setModel(m_proxy);
    // The indicator follows the current row.
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, indicator,
            [indicator] { indicator->viewport()->update(); });
    g->setShowGrid(true);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the columns fill the width
    g->setToolTip(QStringLiteral("Double-click the selected to see a detailed transaction records！"));
    g->setFont(gridFont(g->font()));
    QPalette pal = g->palette();
    pal.setColor(QPalette::Base, QApplication::palette("QMenu").color(QPalette::Window));
    g->setPalette(pal);

    connect(header, &QHeaderView::sectionClicked, this, &JournalView::SortGridByColumn);
    connect(header, &QHeaderView::sectionResized, this, &JournalView::columnResizedByUser);
    connect(g, &QAbstractItemView::doubleClicked, this, &JournalView::openReason);
    // Viewport resizes reach eventFilter, which refits the columns.
    g->viewport()->installEventFilter(this);
    // While the viewport still has no width, this call returns without change, and the first
    // Resize event does the fit.
    fitColumns();
}

void JournalView::fitColumns() {
    QTableView* g = m_c.dbgrdh1;
    const int total = g->viewport()->width();
    if (total <= 0)
        return;
    double sum = 0.0;
    for (double w : m_weights)
        sum += w;
    // resizeSection emits sectionResized, so this flag keeps columnResizedByUser from treating
    // these widths as the user's.
    m_fitting = true;
    // Cumulative rounding: the widths add up to the grid's width exactly.
    double acc = 0.0;
    int left = 0;
    for (int i = 0; i < JournalModel::ColumnCount; ++i) {
        acc += m_weights[static_cast<size_t>(i)];
        // Rounding the running total, rather than each width, stops errors from adding up: with a
        // width of 100 and three weights of 1, the right edges are 33, 67 and 100, giving widths
        // 33, 34 and 33.
        const int right = static_cast<int>(std::lround(total * acc / sum));
        g->horizontalHeader()->resizeSection(i, std::max(1, right - left));
        left = right;
    }
    m_fitting = false;
}

void JournalView::columnResizedByUser(int, int, int) {
    if (m_fitting)
        return;
    // The user's widths become the proportions kept at the next change of the grid's width.
    for (int i = 0; i < JournalModel::ColumnCount; ++i)
        m_weights[static_cast<size_t>(i)] = std::max(1, m_c.dbgrdh1->horizontalHeader()->sectionSize(i));
}

bool JournalView::eventFilter(QObject* watched, QEvent* event) {
    // Only Show events sent by the program refresh, not spontaneous ones from the window system.
    // Without an accountName callback the refresh uses an empty name.
    if (watched == m_c.dbgrdh1->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    else if (watched == &m_tab && event->type() == QEvent::Show && !event->spontaneous())
        RefreshJournal(m_accountName ? m_accountName() : QString());
    return QObject::eventFilter(watched, event);
}

void JournalView::RefreshJournal(const QString& accountName) {
    // The sort ends before the read, so the new rows appear in the model's own order.
    m_proxy->clearSort();
    if (const DbStatus read = m_model->refresh(accountName); !read) {
        ShowError(read.error());
        return;
    }
    // With no rows, no current index is set.
    if (m_proxy->rowCount() > 0)
        m_c.dbgrdh1->setCurrentIndex(m_proxy->index(0, 0));
}

void JournalView::closeJournal() {
    m_proxy->clearSort();
    m_model->close();
}

void JournalView::showTradeCount(int tradeCount) {
    // The text is kept so tradeCountText returns exactly what the display shows.
    m_ledText = QString::number(tradeCount);
    m_c.RzLEDDisplay1->display(m_ledText);
}

void JournalView::clearTradeCount() {
    m_ledText.clear();
    m_c.RzLEDDisplay1->display(m_ledText);
}

void JournalView::SortGridByColumn(int column) {
    DbStatus sorted;
    {
        const BusyCursor busy;
        sorted = m_proxy->titleClicked(column);
    }
    if (!sorted)
        ShowError(sorted.error());
}

void JournalView::openReason(const QModelIndex& index) {
    // The viewer comes up even when the index maps to nothing; it then keeps its previous content.
    m_viewer->show();
    m_viewer->raise();
    m_viewer->activateWindow();
    const QModelIndex source = m_proxy->mapToSource(index);
    if (!source.isValid())
        return;
    // The proxy may be sorted, so the row is looked up by its source row.
    const JournalRow& row = m_model->row(source.row());
    m_viewer->showReason(row.jyly);
    m_viewer->ShowTradePicture(row.tplj);
}

void JournalView::exportToFile() {
    // The clock is read once, and that moment is the time passed to exportJournal.
    const QDateTime now = m_clock();
    const QString account = m_accountName ? m_accountName() : QString();
    // One read serves the file and the grid, which shows the rows again in xh order.
    m_proxy->clearSort();
    journal::ExportResult result = journal::exportJournal(account, now);
    if (result.outcome == journal::ExportOutcome::ReadFailed) {
        // After a failed read the model is closed, which empties the grid.
        m_model->close();
    } else {
        // A failed write has read the rows.
        m_model->showKeys(account, std::move(result.keys));
        // The last row, in xh order, becomes current.
        if (m_proxy->rowCount() > 0)
            m_c.dbgrdh1->setCurrentIndex(m_proxy->index(m_proxy->rowCount() - 1, 0));
    }
    // A failure opens an error box; an empty message on success shows nothing.
    if (result.failed())
        ShowError(result.message);
    else if (!result.message.isEmpty())
        ShowMessage(result.message);
}
