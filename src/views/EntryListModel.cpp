// EntryListModel: a read-only list of catalogue entries for a list view.
#include "views/EntryListModel.h"

#include <QMouseEvent>

void TEntryListModel::Assign(const TRkListModel& list)
{
    Assign(list.Entries());
}

void TEntryListModel::Assign(std::vector<TRkListEntry> entries)
{
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

int TEntryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant TEntryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QString::fromStdString(entries_[static_cast<std::size_t>(index.row())].Text);
    return {};
}

std::shared_ptr<TRkObjectItem> TEntryListModel::Object(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    return entries_[static_cast<std::size_t>(row)].Object;
}

TEntryListBox::TEntryListBox(QWidget* parent) : QListView(parent), items_(new TEntryListModel(this))
{
    setModel(items_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

std::shared_ptr<TRkObjectItem> TEntryListBox::SelectedObject() const
{
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? nullptr : items_->Object(rows.first().row());
}

void TEntryListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    emit DblClick();
}
