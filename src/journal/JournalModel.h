#pragma once

#include "Database.h"

#include <QAbstractProxyModel>
#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <array>
#include <vector>

// The journal grid's rows: the account's journal in xh order, 13 columns with
// their titles. The other values of a row (account name, time written, reason, guid, picture
// path) are no columns of the grid but are reached through row(). Read-only.
//
// A refresh reads only the row ids in xh order; the values of a row are read with its block of
// 64 rows the first time the grid shows one of them, and a whole column at once before a sort.
// So a refresh of 10,000 rows costs about as much as the database's own selection, and a paint
// reads the rows in view. Journal rows are only ever appended and deleted, never changed, so
// values read later are the values the row had at the refresh; a row deleted in between shows
// empty values.
//
// Row colour: Qt::ForegroundRole of a buy (jyfx exactly "buy") is the buy foreground, of every
// other row (a "Sell", also a "BUY") the other one. The grid sets them to red and blue; this
// library has no colour type of its own, so both are null until set.
//
// Database errors are reported, never shown: a refresh and a column read return theirs; one while
// reading rows for the grid's paint is emitted by readFailed() right after that paint (queued, once
// per refresh), the rows staying empty.
class JournalModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JournalModel)

public:
    enum Column { Xh, Jycs, Jyrq, Jyfx, Gpdm, Mmsl, Cjjg, Zjfse, Zjye, Yl, Sxf, Ylb, Jyjg, ColumnCount };
    // Relative widths of the columns, scaled by the grid to fill its width.
    static constexpr std::array<int, ColumnCount> kRelativeWidths{30, 59, 78, 81, 55, 66, 60,
                                                                  60, 60, 35, 55, 55, 57};
    static constexpr int kBlockRows = 64;

    explicit JournalModel(QObject* parent = nullptr);
    ~JournalModel() override;

    // Reads the account's rows anew. On a database error the model is left closed and empty, and
    // the error returned.
    DbStatus refresh(const QString& accountName);
    // Shows the rows with these ids, read elsewhere in xh order for the account (the export reads
    // them for its file and the grid alike); open afterwards.
    void showKeys(const QString& accountName, QList<qint64> keys);
    // Empties the model and closes it: the grid stays empty until the next refresh.
    void close();
    // Open from a successful refresh until close(); a closed model ignores title clicks.
    bool isOpen() const { return m_open; }
    QString accountName() const { return m_account; }

    // Every value of row r (read on first use).
    const JournalRow& row(int r) const;
    // The text of a cell, without a copy (its row read on first use unless its column is).
    const QString& text(int r, int column) const;
    // Reads one column of every row at once (a sort compares them all) and ranks its values;
    // nothing to do while the model is closed or the column read already. A database error is
    // returned, the column then staying unread.
    DbStatus loadColumn(int column);
    // Per row, the rank of its value among the column's values, in the order of the database's
    // NOCASE collation: UTF-8 bytes compared with ASCII letters folded to lower case, nothing else
    // folded ("a" and "A" rank the same, "é" and "É" do not). Equal ranks for equal values, ranks
    // from 0 without gaps. Empty until loadColumn(column) has read the column.
    const std::vector<int>& sortRanks(int column) const { return m_ranks[static_cast<size_t>(column)]; }
    // The table column behind a grid column ("xh", "jycs", ...).
    static QString fieldName(int column);
    // What Qt::ForegroundRole gives for buys and for every other row (a QColor or QBrush).
    void setRowForegrounds(const QVariant& buy, const QVariant& other);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A read for the grid's paint (or for row()) failed: `text` is the message to show. Emitted
    // from the event loop after the read, never during a paint, and once per refresh.
    void readFailed(const QString& text);

private:
    void loadBlock(int block) const;
    void reportLater(const QString& error) const;

    QString m_account;
    QList<qint64> m_keys; // row ids in xh order
    // The values read so far; mutable because reading happens when the grid asks for data.
    mutable std::vector<JournalRow> m_rows;
    mutable std::vector<unsigned char> m_blockRead;
    std::array<bool, ColumnCount> m_columnRead{};
    std::array<std::vector<int>, ColumnCount> m_ranks;
    mutable bool m_errorReported = false;
    bool m_open = false;
    QVariant m_buyForeground, m_otherForeground;
};

// The grid's sort: a title click steps that column's marker none -> up -> down -> none and sorts
// ascending, descending, then back to xh order. Markers are kept per column, but only the last
// sort applies. Values compare as text, ignoring letter case as the database does ("10.5" comes
// before "9.8"; see JournalModel::sortRanks); equal values stay in xh order, ascending or
// descending. A reset of the source (a refresh, a close) returns to xh order.
//
// Not a QSortFilterProxyModel: its comparison sort asks for two indexes and a case-folding text
// comparison per step, n log n of them on every click, the bulk of a click at 100,000 rows. Here
// the model ranks a column's values once when it reads the column, and each click places the rows
// by those ranks with a counting sort: linear in the rows, and stable, so that ties keep xh order
// in both directions without a second key.
//
// The journal model changes only by resets and dataChanged (the row colours), so those are all
// this proxy passes on.
class JournalSortProxy final : public QAbstractProxyModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JournalSortProxy)

public:
    enum class Marker { None, Up, Down };
    // headerData(section, Qt::Horizontal, MarkerRole): the column's Marker as an int.
    static constexpr int MarkerRole = Qt::UserRole + 1;

    explicit JournalSortProxy(QObject* parent = nullptr);
    ~JournalSortProxy() override;

    // Source must be a JournalModel (or null).
    void setSourceModel(QAbstractItemModel* source) override;
    JournalModel* journal() const { return m_journal; }

    // The title click: advances the column's marker and sorts. Does nothing while the source is
    // closed or for a column outside the grid. A failed read of the column's values is returned
    // and leaves marker and order as they were.
    DbStatus titleClicked(int column);
    Marker marker(int column) const;
    // Back to xh order; markers stay. Called before every re-read of the rows.
    void clearSort();
    // The column of the order on show, -1 for xh order, and its direction.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    using QObject::parent;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // Shows the rows sorted by the column (read by the source before), or in xh order for -1.
    void showOrder(int column, Qt::SortOrder order);
    // Back to xh order without telling the views (a reset does).
    void forgetOrder();
    int sourceRow(int row) const { return m_toSource.empty() ? row : m_toSource[static_cast<size_t>(row)]; }
    int proxyRow(int row) const {
        return m_fromSource.empty() ? row : m_fromSource[static_cast<size_t>(row)];
    }
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles);

    JournalModel* m_journal = nullptr;
    std::array<Marker, JournalModel::ColumnCount> m_markers{};
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // Both empty in xh order; otherwise each the other's inverse.
    std::vector<int> m_toSource, m_fromSource;
    QList<QMetaObject::Connection> m_sourceConnections;
};
