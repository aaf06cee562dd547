// CallStackView: the call stack page's list.
#include "editor/CallStackView.h"

#include <QHeaderView>

TCallStackView::TCallStackView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName("CallStackView");
    setAccessibleName("Call Stack");
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Unit"), QStringLiteral("Line")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->resizeSection(0, 300);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        OpenFrame(indexOfTopLevelItem(item));
    });
}

void TCallStackView::SetFrames(std::vector<TStackFrame> frames)
{
    frames_ = std::move(frames);
    clear();
    for (const TStackFrame& frame : frames_) {
        auto* item = new QTreeWidgetItem(this);
        if (frame.Name.empty() && frame.Line == 0) {
            item->setText(0, QString::fromStdString(frame.Text));
            continue;
        }
        item->setText(0, frame.Name.empty() ? QStringLiteral("anonymous block")
                                             : QString::fromStdString(frame.Owner + "." + frame.Name));
        item->setText(1, QString::number(frame.Line));
    }
}

void TCallStackView::OpenFrame(int row)
{
    if (row >= 0 && row < static_cast<int>(frames_.size()) && OnOpenFrame)
        OnOpenFrame(frames_[static_cast<std::size_t>(row)]);
}
