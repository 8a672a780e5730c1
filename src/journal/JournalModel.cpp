#include "JournalModel.h"

#include <QHash>
#include <QStringEncoder>

#include <algorithm>
#include <numeric>
#include <span>
#include <string>
#include <string_view>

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

// Ranks the texts as the database's NOCASE collation orders them (see JournalModel::sortRanks).
// Each text is converted and folded once, into one buffer of bytes, where a case-insensitive
// QString comparison would fold both texts again at every step of the sort. Folding ASCII letters
// alone is what the database does, and since every byte of a multi-byte UTF-8 sequence is 0x80 or
// above, folding bytes cannot touch any other character.
std::vector<int> nocaseRanks(const std::vector<JournalRow>& rows, QString JournalRow::*member) {
    const size_t n = rows.size();
    std::string bytes;
    std::vector<size_t> start(n + 1);
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    for (size_t i = 0; i < n; ++i) {
        const QString& text = rows[i].*member;
        start[i] = bytes.size();
        bytes.resize(start[i] + static_cast<size_t>(utf8.requiredSpace(text.size())));
        char* end = utf8.appendToBuffer(bytes.data() + start[i], text);
        bytes.resize(static_cast<size_t>(end - bytes.data()));
    }
    start[n] = bytes.size();
    for (char& b : bytes)
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
    // std::string_view compares its chars as unsigned, as the database compares bytes.
    const auto key = [&](int r) {
        const auto i = static_cast<size_t>(r);
        return std::string_view(bytes.data() + start[i], start[i + 1] - start[i]);
    };
    // Most values (prices, dates, codes) are at most 8 bytes long: comparing an integer of the first
    // 8 bytes and the length, and the bytes beyond only where both keys run longer, halves the time
    // of this sort at 100,000 rows against comparing the keys as strings.
    struct Entry {
        quint64 head; // the key's first 8 bytes, big-endian, zeros after a shorter key
        quint32 size; // of the whole key
        int row;
    };
    const auto less = [&](const Entry& a, const Entry& b) {
        if (a.head != b.head)
            return a.head < b.head;
        // Equal heads: a key of 8 bytes or less is a prefix of the other key (zeros follow).
        if (a.size <= 8 || b.size <= 8)
            return a.size < b.size;
        return key(a.row).substr(8) < key(b.row).substr(8);
    };
    std::vector<Entry> entries(n);
    for (size_t i = 0; i < n; ++i) {
        const std::string_view k = key(static_cast<int>(i));
        quint64 head = 0;
        for (size_t j = 0; j < 8; ++j)
            head = head << 8 | (j < k.size() ? static_cast<unsigned char>(k[j]) : 0u);
        entries[i] = {head, static_cast<quint32>(k.size()), static_cast<int>(i)};
    }
    std::sort(entries.begin(), entries.end(), less);
    std::vector<int> ranks(n);
    int rank = -1;
    for (size_t i = 0; i < n; ++i) {
        if (i == 0 || less(entries[i - 1], entries[i]))
            ++rank;
        ranks[static_cast<size_t>(entries[i].row)] = rank;
    }
    return ranks;
}

// The rows by rank, ascending or descending, the rows of a rank in row order. A counting sort:
// linear in the rows, which is what lets a click on 100,000 rows cost little more than on 10,000,
// and stable, so that ties keep xh order in both directions.
std::vector<int> orderByRank(const std::vector<int>& ranks, Qt::SortOrder direction) {
    const int distinct = ranks.empty() ? 0 : *std::max_element(ranks.begin(), ranks.end()) + 1;
    const auto slot = [&](int rank) {
        return static_cast<size_t>(direction == Qt::AscendingOrder ? rank : distinct - 1 - rank);
    };
    // next[s]: where the next row of slot s goes.
    std::vector<int> next(static_cast<size_t>(distinct) + 1, 0);
    for (int rank : ranks)
        ++next[slot(rank) + 1];
    std::partial_sum(next.begin(), next.end(), next.begin());
    std::vector<int> order(ranks.size());
    for (size_t r = 0; r < ranks.size(); ++r)
        order[static_cast<size_t>(next[slot(ranks[r])]++)] = static_cast<int>(r);
    return order;
}

} // namespace

// ---- JournalModel ----

JournalModel::JournalModel(QObject* parent) : QAbstractTableModel(parent) {}

JournalModel::~JournalModel() = default;

DbStatus JournalModel::refresh(const QString& accountName) {
    DbResult<QList<qint64>> keys = Database::instance().journalKeys(accountName);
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
    m_ranks.fill({});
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
    m_ranks.fill({});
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
    DbResult<QList<JournalRow>> rows = Database::instance().journalRows(keys, &ids);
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
    const DbResult<QStringList> values =
        Database::instance().journalColumn(m_account, fieldName(column), &ids);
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
    // Once per read: every later click on this column until the next refresh reuses the ranks.
    m_ranks[c] = nocaseRanks(m_rows, member);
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

JournalSortProxy::JournalSortProxy(QObject* parent) : QAbstractProxyModel(parent) {}

JournalSortProxy::~JournalSortProxy() = default;

void JournalSortProxy::setSourceModel(QAbstractItemModel* source) {
    auto* journal = qobject_cast<JournalModel*>(source);
    Q_ASSERT(journal || !source);
    beginResetModel();
    for (const QMetaObject::Connection& c : std::as_const(m_sourceConnections))
        disconnect(c);
    m_sourceConnections.clear();
    m_journal = journal;
    forgetOrder();
    QAbstractProxyModel::setSourceModel(journal);
    if (journal) {
        m_sourceConnections = {
            // New rows come in xh order.
            connect(journal, &QAbstractItemModel::modelAboutToBeReset, this,
                    [this] {
                        beginResetModel();
                        forgetOrder();
                    }),
            connect(journal, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); }),
            connect(journal, &QAbstractItemModel::dataChanged, this, &JournalSortProxy::sourceDataChanged),
            // The grid may outlive the model by a moment (siblings in one parent): no rows from then on.
            connect(journal, &QObject::destroyed, this,
                    [this] {
                        beginResetModel();
                        m_journal = nullptr;
                        forgetOrder();
                        endResetModel();
                    }),
        };
    }
    endResetModel();
}

void JournalSortProxy::forgetOrder() {
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    m_toSource.clear();
    m_fromSource.clear();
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
        showOrder(column, Qt::AscendingOrder);
        break;
    case Marker::Up:
        m = Marker::Down;
        showOrder(column, Qt::DescendingOrder);
        break;
    case Marker::Down:
        m = Marker::None;
        showOrder(-1, Qt::AscendingOrder);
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
    if (m_sortColumn >= 0)
        showOrder(-1, Qt::AscendingOrder);
}

void JournalSortProxy::showOrder(int column, Qt::SortOrder order) {
    std::vector<int> toSource =
        column >= 0 ? orderByRank(m_journal->sortRanks(column), order) : std::vector<int>();
    Q_ASSERT(toSource.empty() || toSource.size() == static_cast<size_t>(rowCount()));
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The view's current row and selection follow their rows to the new places.
    const QModelIndexList before = persistentIndexList();
    QList<int> rows;
    rows.reserve(before.size());
    for (const QModelIndex& i : before)
        rows.append(sourceRow(i.row()));
    m_sortColumn = column;
    m_sortOrder = order;
    m_toSource = std::move(toSource);
    m_fromSource.assign(m_toSource.size(), 0);
    for (size_t i = 0; i < m_toSource.size(); ++i)
        m_fromSource[static_cast<size_t>(m_toSource[i])] = static_cast<int>(i);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(proxyRow(rows.at(i)), before.at(i).column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void JournalSortProxy::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                         const QList<int>& roles) {
    // A range of source rows is scattered over the grid once sorted: then every row is named.
    const bool oneRow = topLeft.row() == bottomRight.row();
    const int top = oneRow || m_toSource.empty() ? proxyRow(topLeft.row()) : 0;
    const int bottom = oneRow || m_toSource.empty() ? proxyRow(bottomRight.row()) : rowCount() - 1;
    emit dataChanged(index(top, topLeft.column()), index(bottom, bottomRight.column()), roles);
}

QModelIndex JournalSortProxy::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex JournalSortProxy::parent(const QModelIndex&) const {
    return {};
}

int JournalSortProxy::rowCount(const QModelIndex& parent) const {
    return m_journal && !parent.isValid() ? m_journal->rowCount() : 0;
}

int JournalSortProxy::columnCount(const QModelIndex& parent) const {
    return m_journal && !parent.isValid() ? m_journal->columnCount() : 0;
}

QModelIndex JournalSortProxy::mapToSource(const QModelIndex& proxyIndex) const {
    if (!m_journal || !proxyIndex.isValid())
        return {};
    Q_ASSERT(proxyIndex.model() == this);
    return m_journal->index(sourceRow(proxyIndex.row()), proxyIndex.column());
}

QModelIndex JournalSortProxy::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!m_journal || !sourceIndex.isValid())
        return {};
    Q_ASSERT(sourceIndex.model() == m_journal);
    return index(proxyRow(sourceIndex.row()), sourceIndex.column());
}

QVariant JournalSortProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == MarkerRole && orientation == Qt::Horizontal)
        return static_cast<int>(marker(section));
    if (!m_journal)
        return QAbstractProxyModel::headerData(section, orientation, role);
    // Straight from the source, also while it has no rows: the columns are never rearranged.
    if (orientation == Qt::Vertical && section >= 0 && section < rowCount())
        section = sourceRow(section);
    return m_journal->headerData(section, orientation, role);
}
