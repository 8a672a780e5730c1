#include "JournalModel.h"

namespace {

struct ColumnInfo {
    const char* field;
    const char* title;
    QString JournalRow::*member;
};

const std::array<ColumnInfo, JournalModel::ColumnCount> kColumns{{
    {"xh", "No.", &JournalRow::xh},
    {"jycs", "XSN ", &JournalRow::jycs},
    {"jyrq", "trade date", &JournalRow::jyrq},
    {"jyfx", "Trade marks", &JournalRow::jyfx},
    {"gpdm", "Code", &JournalRow::gpdm},
    {"mmsl", "Volume", &JournalRow::mmsl},
    {"cjjg", "price", &JournalRow::cjjg},
    {"zjfse", "Amount", &JournalRow::zjfse},
    {"zjye", "Fund Balances", &JournalRow::zjye},
    {"yl", "profit", &JournalRow::yl},
    {"sxf", "poundage", &JournalRow::sxf},
    {"ylb", "profitability ratio", &JournalRow::ylb},
    {"jyjg", "Trading Interval", &JournalRow::jyjg},
}};

} // namespace

// ---- JournalModel ----

JournalModel::JournalModel(QObject* parent) : QAbstractTableModel(parent) {}

JournalModel::~JournalModel() = default;

bool JournalModel::refresh(const QString& accountName) {
    std::optional<QList<JournalRow>> rows = DM::instance().journalOf(accountName);
    beginResetModel();
    m_open = rows.has_value();
    m_rows = rows ? std::move(*rows) : QList<JournalRow>();
    endResetModel();
    return m_open;
}

void JournalModel::close() {
    beginResetModel();
    m_open = false;
    m_rows.clear();
    endResetModel();
}

const QString& JournalModel::text(int r, int column) const {
    return m_rows.at(r).*kColumns[static_cast<size_t>(column)].member;
}

QString JournalModel::fieldName(int column) {
    return column >= 0 && column < ColumnCount ? QLatin1String(kColumns[static_cast<size_t>(column)].field)
                                               : QString();
}

void JournalModel::setRowForegrounds(const QVariant& buy, const QVariant& other) {
    m_buyForeground = buy;
    m_otherForeground = other;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::ForegroundRole});
}

int JournalModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int JournalModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JournalModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::ForegroundRole:
        // Exact comparison: only "buy" is a buy.
        return m_rows.at(index.row()).jyfx == QLatin1String("buy") ? m_buyForeground : m_otherForeground;
    default:
        return {};
    }
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf8(kColumns[static_cast<size_t>(section)].title);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags JournalModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// ---- JournalSortProxy ----

JournalSortProxy::JournalSortProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    // Rows change only by a re-read, which returns to xh order anyway.
    setDynamicSortFilter(false);
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

JournalSortProxy::~JournalSortProxy() = default;

void JournalSortProxy::setSourceModel(QAbstractItemModel* source) {
    m_journal = qobject_cast<JournalModel*>(source);
    Q_ASSERT(m_journal || !source);
    QSortFilterProxyModel::setSourceModel(source);
}

void JournalSortProxy::titleClicked(int column) {
    if (!m_journal || !m_journal->isOpen() || column < 0 || column >= JournalModel::ColumnCount)
        return;
    // A source that fetches on demand would otherwise be sorted over its first batch only.
    while (m_journal->canFetchMore(QModelIndex()))
        m_journal->fetchMore(QModelIndex());
    Marker& m = m_markers[static_cast<size_t>(column)];
    switch (m) {
    case Marker::None:
        m = Marker::Up;
        sort(column, Qt::AscendingOrder);
        break;
    case Marker::Up:
        m = Marker::Down;
        sort(column, Qt::DescendingOrder);
        break;
    case Marker::Down:
        m = Marker::None;
        sort(-1);
        break;
    }
    emit headerDataChanged(Qt::Horizontal, column, column);
}

JournalSortProxy::Marker JournalSortProxy::marker(int column) const {
    return column >= 0 && column < JournalModel::ColumnCount ? m_markers[static_cast<size_t>(column)]
                                                             : Marker::None;
}

void JournalSortProxy::clearSort() {
    if (sortColumn() >= 0)
        sort(-1);
}

QVariant JournalSortProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == MarkerRole && orientation == Qt::Horizontal)
        return static_cast<int>(marker(section));
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

bool JournalSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    if (!m_journal)
        return QSortFilterProxyModel::lessThan(left, right);
    // Straight at the texts: no variant per comparison, which counts at 10,000 rows.
    const int c = QString::compare(m_journal->text(left.row(), left.column()),
                                   m_journal->text(right.row(), right.column()), Qt::CaseInsensitive);
    if (c != 0)
        return c < 0;
    // Equal values in xh order both ways, whatever sort came before: only the last one applies.
    // (A descending sort asks lessThan(right, left).)
    return sortOrder() == Qt::AscendingOrder ? left.row() < right.row() : left.row() > right.row();
}
