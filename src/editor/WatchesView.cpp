// WatchesView: the watch page's edit line, list and remove command.
#include "editor/WatchesView.h"

#include "debugger/Watches.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

TWatchesView::TWatchesView(QWidget* parent) : QWidget(parent)
{
    setObjectName("WatchesPage");
    WatchEdit = new QLineEdit(this);
    WatchEdit->setObjectName("WatchEdit");
    WatchEdit->setPlaceholderText(QStringLiteral("Add a watch: a name, rec.field or tab(i), then Enter"));
    List = new QTreeWidget(this);
    List->setObjectName("WatchesView");
    List->setAccessibleName("Watches");
    List->setColumnCount(2);
    List->setHeaderLabels({QStringLiteral("Expression"), QStringLiteral("Value")});
    List->setRootIsDecorated(false);
    List->setUniformRowHeights(true);
    List->header()->resizeSection(0, 200);

    actRemoveWatch = new QAction(QStringLiteral("Remove Watch"), List);
    actRemoveWatch->setObjectName("actRemoveWatch");
    actRemoveWatch->setShortcut(QKeySequence::Delete);
    actRemoveWatch->setShortcutContext(Qt::WidgetShortcut);
    List->addAction(actRemoveWatch);
    List->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(actRemoveWatch, &QAction::triggered, this, [this] {
        const int row = List->indexOfTopLevelItem(List->currentItem());
        if (row >= 0 && OnRemove)
            OnRemove(row);
    });
    connect(WatchEdit, &QLineEdit::returnPressed, this, &TWatchesView::AddFromEdit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(WatchEdit);
    layout->addWidget(List);
}

void TWatchesView::AddFromEdit()
{
    const std::string text = WatchEdit->text().toStdString();
    if (OnAdd && OnAdd(text))
        WatchEdit->clear();
}

void TWatchesView::SetWatches(const TWatchList* watches)
{
    const int current = List->indexOfTopLevelItem(List->currentItem());
    List->clear();
    if (!watches)
        return;
    for (const TWatch& watch : watches->Items()) {
        auto* item = new QTreeWidgetItem(List);
        item->setText(0, QString::fromStdString(watch.Expression));
        item->setText(1, QString::fromStdString(watch.Value));
    }
    if (current >= 0 && current < List->topLevelItemCount())
        List->setCurrentItem(List->topLevelItem(current));
}
