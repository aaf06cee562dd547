// EntryListModel: the lines of a browser list box: each a display text and
// the catalogue entry behind it, copied from a list model in its order.
#pragma once

#include "views/RkListBox.h"

#include <QAbstractListModel>
#include <QListView>

#include <vector>

class TEntryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces every line with the entries of a list model.
    void Assign(const TRkListModel& list);
    void Assign(std::vector<TRkListEntry> entries);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const std::vector<TRkListEntry>& Entries() const { return entries_; }
    // Null outside the lines.
    std::shared_ptr<TRkObjectItem> Object(int row) const;

private:
    std::vector<TRkListEntry> entries_;
};

// A list box of entries: a list view over a TEntryListModel that reports a
// double click anywhere in it, on an entry or not.
class TEntryListBox : public QListView {
    Q_OBJECT
public:
    explicit TEntryListBox(QWidget* parent = nullptr);

    TEntryListModel* Items() const { return items_; }
    // The entry of the selected line; null without a selection.
    std::shared_ptr<TRkObjectItem> SelectedObject() const;

signals:
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TEntryListModel* items_;
};
