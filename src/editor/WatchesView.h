// WatchesView: the "Watches" page: a line to add an expression (a name,
// rec.field, tab(i), or any expression over them) and the list of the
// active tab's watches with their values at the latest stop.
//
// UI thread only.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QAction;
class QLineEdit;
class QTreeWidget;
class TWatchList;

class TWatchesView : public QWidget {
    Q_OBJECT
public:
    explicit TWatchesView(QWidget* parent = nullptr);

    QLineEdit* WatchEdit = nullptr;
    QTreeWidget* List = nullptr;
    QAction* actRemoveWatch = nullptr;

    // Enter in the edit line: true when the watch was added (the line is
    // then emptied).
    std::function<bool(const std::string&)> OnAdd;
    // The watch at an index is to be removed.
    std::function<void(int)> OnRemove;

    // Shows a list's expressions and values; null shows none.
    void SetWatches(const TWatchList* watches);
    // Adds the edit line's text (as Enter does).
    void AddFromEdit();
};
