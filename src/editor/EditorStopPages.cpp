// EditorStopPages: the editor frame's Variables and Watches pages and the
// Breakpoint grid's commands for one breakpoint.
#include "editor/frmPLSQLEditor.h"

#include "debugger/Variables.h"
#include "debugger/Watches.h"
#include "editor/WatchesView.h"
#include "editor/frmBreakpointProperties.h"
#include "views/BusyWait.h"
#include "views/ModalUi.h"
#include "views/RkGridView.h"

#include <QAction>
#include <QTreeWidget>

#include <stdexcept>

void TPLSQLEditor::ShowVariables(const std::vector<TVariable>& variables)
{
    fillingVariables_ = true;
    variables_ = variables;
    VariablesView->clear();
    for (const TVariable& v : variables) {
        auto* item = new QTreeWidgetItem(VariablesView);
        item->setText(0, QString::fromStdString(v.Name));
        item->setText(1, QString::fromStdString(v.Value));
        if (v.Settable)
            item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    fillingVariables_ = false;
}

void TPLSQLEditor::RestoreVariables()
{
    const std::vector<TVariable> shown = variables_;
    ShowVariables(shown);
}

void TPLSQLEditor::connectVariableEdits()
{
    auto edit = [this](QTreeWidgetItem* item) {
        if (item && (item->flags() & Qt::ItemIsEditable))
            VariablesView->editItem(item, 1);
    };
    connect(VariablesView, &QTreeWidget::itemDoubleClicked, this, [edit](QTreeWidgetItem* item) { edit(item); });
    auto* f2 = new QAction(VariablesView);
    f2->setShortcut(Qt::Key_F2);
    f2->setShortcutContext(Qt::WidgetShortcut);
    VariablesView->addAction(f2);
    connect(f2, &QAction::triggered, this, [this, edit] { edit(VariablesView->currentItem()); });
    connect(VariablesView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (fillingVariables_ || column != 1 || !OnModifyVariable)
            return;
        // The page is filled again after the change: not while the view
        // still commits the edit.
        const int row = VariablesView->indexOfTopLevelItem(item);
        if (row < 0 || row >= static_cast<int>(variables_.size()))
            return;
        const TVariable variable = variables_[static_cast<std::size_t>(row)];
        const std::string value = item->text(1).toStdString();
        const int stop = VariablesStop;
        QMetaObject::invokeMethod(
            this, [this, variable, value, stop] { OnModifyVariable(variable, value, stop); },
            Qt::QueuedConnection);
    });
}

void TPLSQLEditor::ShowWatches()
{
    const TPLSQLTabSheet* tab = GetActiveTab();
    WatchesPage->SetWatches(tab ? tab->Watches.get() : nullptr);
}

bool TPLSQLEditor::AddWatch(TPLSQLTabSheet* tab, const std::string& expression, TOraSession* stopped)
{
    if (!tab)
        return false;
    int index = -1;
    try {
        index = tab->Watches->Add(expression);
    } catch (const std::invalid_argument& e) {
        if (IModalUi* ui = ModalUi())
            ui->ShowMessage(QString::fromUtf8(e.what()));
        return false;
    }
    if (stopped) {
        struct ShowOnExit {
            TPLSQLEditor* frame;
            ~ShowOnExit() { frame->ShowWatches(); }
        } show{this};
        wait_->Run(QStringLiteral("Reading the watch..."), [&] {
            TValueReader reader(*stopped);
            tab->Watches->Read(index, reader.Source());
        });
    }
    ShowWatches();
    return true;
}

void TPLSQLEditor::RemoveWatch(TPLSQLTabSheet* tab, int index)
{
    if (!tab)
        return;
    tab->Watches->Remove(index);
    ShowWatches();
}

int TPLSQLEditor::SelectedBreakpointLine() const
{
    const TPLSQLTabSheet* tab = GetActiveTab();
    const QModelIndex current = RkGridView3->currentIndex();
    if (!tab || !current.isValid())
        return 0;
    const TBreakPointObject* breakpoint = tab->Debugger->Breakpoints().GetItem(current.row());
    return breakpoint ? breakpoint->Line : 0;
}

void TPLSQLEditor::ToggleBreakpointEnabled()
{
    TPLSQLTabSheet* tab = GetActiveTab();
    const int line = SelectedBreakpointLine();
    if (!tab || line <= 0)
        return;
    const TBreakPointObject* breakpoint = tab->Debugger->Breakpoints().Find(line);
    tab->Debugger->SetBreakpointEnabled(line, !breakpoint->Enabled);
}

void TPLSQLEditor::EditBreakpoint()
{
    TPLSQLTabSheet* tab = GetActiveTab();
    if (const int line = SelectedBreakpointLine(); tab && line > 0)
        EditBreakpointProperties(this, *tab->Debugger, line);
}
