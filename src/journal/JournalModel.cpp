#include "JournalModel.h"

#include <QHash>

#include <algorithm>
#include <span>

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

DbStatus JournalModel::refresh(const QString& accountName) {
    DbResult<QList<qint64>> keys = DM::instance().journalKeys(accountName);
    if (!keys) {
        close();
        return keys.status();
    }
    showKeys(accountName, std::move(*keys));
    return {};
}

void JournalModel::showKeys(const QString& accountName, QList<qint64> keys) {
    beginResetModel();
    m_open = true;
    m_account = accountName;
    m_keys = std::move(keys);
    m_rows.clear();
    m_rows.resize(static_cast<size_t>(m_keys.size()));
    m_blockRead.assign(static_cast<size_t>((m_keys.size() + kBlockRows - 1) / kBlockRows), 0);
    m_columnRead.fill(false);
    m_errorReported = false;
    endResetModel();
}

void JournalModel::close() {
    beginResetModel();
    m_open = false;
    m_keys.clear();
    m_rows.clear();
    m_blockRead.clear();
    m_columnRead.fill(false);
    endResetModel();
}

void JournalModel::reportLater(const QString& error) const {
    if (m_errorReported)
        return;
    m_errorReported = true;
    // Not in the middle of a paint: a message box shown there would paint the grid again.
    auto* self = const_cast<JournalModel*>(this);
    QMetaObject::invokeMethod(
        self, [self, error] { emit self->readFailed(error); }, Qt::QueuedConnection);
}

void JournalModel::loadBlock(int block) const {
    m_blockRead[static_cast<size_t>(block)] = 1;
    const qsizetype first = qsizetype(block) * kBlockRows;
    const qsizetype count = std::min<qsizetype>(kBlockRows, m_keys.size() - first);
    const std::span<const qint64> keys(m_keys.constData() + first, static_cast<size_t>(count));
    QList<qint64> ids;
    DbResult<QList<JournalRow>> rows = DM::instance().journalRows(keys, &ids);
    if (!rows) {
        reportLater(rows.error());
        return;
    }
    for (qsizetype i = 0; i < rows->size(); ++i) {
        const auto at = std::find(keys.begin(), keys.end(), ids.at(i));
        if (at == keys.end())
            continue;
        JournalRow& target = m_rows[static_cast<size_t>(first + (at - keys.begin()))];
        // Columns read before (for a sort) keep the values that the sort used.
        JournalRow fresh = std::move((*rows)[i]);
        for (int c = 0; c < ColumnCount; ++c)
            if (m_columnRead[static_cast<size_t>(c)])
                fresh.*kColumns[static_cast<size_t>(c)].member =
                    target.*kColumns[static_cast<size_t>(c)].member;
        target = std::move(fresh);
    }
}

const JournalRow& JournalModel::row(int r) const {
    const int block = r / kBlockRows;
    if (!m_blockRead[static_cast<size_t>(block)])
        loadBlock(block);
    return m_rows[static_cast<size_t>(r)];
}

const QString& JournalModel::text(int r, int column) const {
    const auto c = static_cast<size_t>(column);
    if (m_columnRead[c])
        return m_rows[static_cast<size_t>(r)].*kColumns[c].member;
    return row(r).*kColumns[c].member;
}

DbStatus JournalModel::loadColumn(int column) {
    const auto c = static_cast<size_t>(column);
    if (!m_open || m_columnRead[c])
        return {};
    QList<qint64> ids;
    const DbResult<QStringList> values = DM::instance().journalColumn(m_account, fieldName(column), &ids);
    if (!values)
        return values.status();
    QString JournalRow::*member = kColumns[c].member;
    // Same selection and order as the refresh, so the ids line up unless rows came or went.
    QHash<qint64, qsizetype> position;
    for (qsizetype i = 0, k = 0; i < m_keys.size(); ++i) {
        if (k < ids.size() && ids.at(k) == m_keys.at(i)) {
            m_rows[static_cast<size_t>(i)].*member = values->at(k++);
            continue;
        }
        if (position.isEmpty())
            for (qsizetype j = 0; j < ids.size(); ++j)
                position.insert(ids.at(j), j);
        const auto it = position.constFind(m_keys.at(i));
        m_rows[static_cast<size_t>(i)].*member = it == position.cend() ? QString() : values->at(*it);
    }
    m_columnRead[c] = true;
    return {};
}

QString JournalModel::fieldName(int column) {
    return column >= 0 && column < ColumnCount ? QLatin1String(kColumns[static_cast<size_t>(column)].field)
                                               : QString();
}

void JournalModel::setRowForegrounds(const QVariant& buy, const QVariant& other) {
    m_buyForeground = buy;
    m_otherForeground = other;
    if (!m_keys.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::ForegroundRole});
}

int JournalModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_keys.size());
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
        return text(index.row(), Jyfx) == QLatin1String("buy") ? m_buyForeground : m_otherForeground;
    default:
        return {};
    }
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf8(kColumns[static_cast<size_t>(section)].title);
    if (orientation == Qt::Vertical)
        return {}; // the row indicator marks the current row, rows have no numbers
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

DbStatus JournalSortProxy::titleClicked(int column) {
    if (!m_journal || !m_journal->isOpen() || column < 0 || column >= JournalModel::ColumnCount)
        return {};
    // Every row's value of the column, not only the rows read for the grid so far.
    if (DbStatus read = m_journal->loadColumn(column); !read)
        return read;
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
    return {};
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
