// frmPLSQLEditor: the editor frame: its layout, opening programs (source,
// arguments, line map), binding the grids, and compiling a tab.
#include "editor/frmPLSQLEditor.h"

#include "catalog/SmartQueryReader.h"
#include "catalog/TextRules.h"
#include "debugger/DebugModule.h"
#include "debugger/LineMap.h"
#include "debugger/Variables.h"
#include "editor/CallStackView.h"
#include "editor/SqlHighlighter.h"
#include "editor/WatchesView.h"
#include "views/BusyWait.h"
#include "views/ImageList.h"
#include "views/ModalUi.h"
#include "views/RkGridView.h"

#include <Qsci/qsciscintilla.h>

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QAction>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const char* const SourceSQL =
    "SELECT Text FROM SYS.All_Source  WHERE OWNER = :owner   AND NAME = :name   AND TYPE = :type ORDER BY Type,Line";
const char* const ErrorsSQL =
    "SELECT Line, Position, substr(text,1,200) text   FROM ALL_ERRORS  WHERE name=:objName    and type=:objType  "
    "  and owner=:objOwner  ORDER BY Sequence ";

TDataModule1& Data()
{
    if (!DataModule1)
        throw std::logic_error("the data module does not exist yet");
    return *DataModule1;
}

TRkGridView* MakeGrid(const char* name, QWidget* page)
{
    auto* grid = new TRkGridView(page);
    grid->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    grid->verticalHeader()->setDefaultSectionSize(16);
    grid->horizontalHeader()->setFixedHeight(18);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return grid;
}

QWidget* AddPage(QTabWidget* pages, const char* name, const QString& caption)
{
    auto* page = new QWidget(pages);
    page->setObjectName(name);
    pages->addTab(page, caption);
    return page;
}

// Puts `widget` on `page`, filling it.
void FillPage(QWidget* page, QWidget* widget)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
}

// A page holding one read-only text in the code font (the log, the output).
QPlainTextEdit* AddMemoPage(QTabWidget* pages, const char* pageName, const QString& caption, const char* name)
{
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setAccessibleName(caption);
    memo->setFont(EditorFont());
    FillPage(AddPage(pages, pageName, caption), memo);
    return memo;
}

} // namespace

TPLSQLEditerPage::TPLSQLEditerPage(QWidget* parent) : QTabWidget(parent)
{
    setObjectName("EditorPages");
    setDocumentMode(true);
    setMovable(false);
}

TPLSQLEditor::TPLSQLEditor(QWidget* owner, TImageList* gutterGlyphs, TBusyWait* wait)
    : QWidget(owner), GutterGlyphs(gutterGlyphs), wait_(wait)
{
    setObjectName("PLSQLEditor");
    SynSQLSyn1 = new TSynSQLSyn(this);

    Splitter2 = new QSplitter(Qt::Vertical, this);
    Splitter2->setObjectName("Splitter2");
    Splitter2->setHandleWidth(3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter2);

    EditorPages = new TPLSQLEditerPage(Splitter2);
    connect(EditorPages, &QTabWidget::currentChanged, this, [this] { EditorPagesChange(); });

    PageControl2 = new QTabWidget(Splitter2);
    PageControl2->setObjectName("PageControl2");
    QFont small = PageControl2->font();
    small.setPixelSize(12);
    PageControl2->setFont(small);

    RkGridView1 = MakeGrid("RkGridView1", AddPage(PageControl2, "TabSheet4", "Errors"));
    RkGridView1->AddColumn(QStringLiteral("줄"), TRkColumnKind::Numeric, 50);
    RkGridView1->AddColumn(QStringLiteral("열"), TRkColumnKind::Numeric, 50);
    RkGridView1->AddColumn(QStringLiteral("내용"), TRkColumnKind::Textual, 450);
    RkGridView1->SetSortMark(2);
    RkGridView1->setAccessibleName("Errors");
    connect(RkGridView1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        GotoError(index.row());
    });

    RkGridView2 = MakeGrid("RkGridView2", AddPage(PageControl2, "TabSheet6", "Parameters"));
    RkGridView2->AddColumn("Name", TRkColumnKind::Textual, 110);
    RkGridView2->AddColumn("Mode", TRkColumnKind::Textual, 80);
    RkGridView2->AddColumn("Type", TRkColumnKind::Textual, 80);
    RkGridView2->AddColumn("Value", TRkColumnKind::Textual, 205);
    RkGridView2->SetSortMark(0);
    RkGridView2->setAccessibleName("Parameters");

    RkGridView3 = MakeGrid("RkGridView3", AddPage(PageControl2, "TabSheet7", "Breakpoint"));
    RkGridView3->AddColumn("Index", TRkColumnKind::Numeric, 80);
    RkGridView3->AddColumn("Line", TRkColumnKind::Numeric, 80);
    RkGridView3->AddColumn("OX", TRkColumnKind::Textual, 80);
    RkGridView3->setAccessibleName("Breakpoint");
    RkGridView3->setSelectionBehavior(QAbstractItemView::SelectRows);
    actBreakpointEnabled = new QAction(QStringLiteral("Enable / Disable Breakpoint"), RkGridView3);
    actBreakpointEnabled->setObjectName("actBreakpointEnabled");
    actBreakpointProperties = new QAction(QStringLiteral("Breakpoint Properties..."), RkGridView3);
    actBreakpointProperties->setObjectName("actBreakpointProperties");
    RkGridView3->addActions({actBreakpointEnabled, actBreakpointProperties});
    RkGridView3->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(actBreakpointEnabled, &QAction::triggered, this, [this] { ToggleBreakpointEnabled(); });
    connect(actBreakpointProperties, &QAction::triggered, this, [this] { EditBreakpoint(); });
    connect(RkGridView3, &QAbstractItemView::doubleClicked, this, [this] { EditBreakpoint(); });

    Memo1 = AddMemoPage(PageControl2, "TabSheet1", "Log", "Memo1");
    Memo2 = AddMemoPage(PageControl2, "TabSheet8", "Output", "Memo2");
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);

    createStopPages();

    PageControl2->setCurrentIndex(0);
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int index) {
        // A grid on a hidden page repaints when its page is shown.
        for (TRkGridView* grid : {RkGridView1, RkGridView2, RkGridView3})
            if (grid->parentWidget() == PageControl2->widget(index))
                grid->Refresh();
    });

    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    Splitter2->setSizes({434, 166});
}

void TPLSQLEditor::createStopPages()
{
    CallStack = new TCallStackView;
    FillPage(AddPage(PageControl2, "TabSheet9", "Call Stack"), CallStack);

    VariablesView = new QTreeWidget;
    VariablesView->setObjectName("VariablesView");
    VariablesView->setAccessibleName("Variables");
    VariablesView->setColumnCount(2);
    VariablesView->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    VariablesView->setRootIsDecorated(false);
    VariablesView->header()->resizeSection(0, 200);
    VariablesView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FillPage(AddPage(PageControl2, "TabSheet10", "Variables"), VariablesView);
    connectVariableEdits();

    WatchesPage = new TWatchesView;
    FillPage(AddPage(PageControl2, "TabSheet11", "Watches"), WatchesPage);
    WatchesPage->OnRemove = [this](int index) { RemoveWatch(GetActiveTab(), index); };
}

TPLSQLEditor::~TPLSQLEditor()
{
    // The tabs go first: their models unbind from the grids as they die.
    while (EditorPages->count() > 0) {
        QWidget* page = EditorPages->widget(0);
        EditorPages->removeTab(0);
        delete page;
    }
}

int TPLSQLEditor::TabCount() const
{
    return EditorPages->count();
}

TPLSQLTabSheet* TPLSQLEditor::Tab(int index) const
{
    return qobject_cast<TPLSQLTabSheet*>(EditorPages->widget(index));
}

TPLSQLTabSheet* TPLSQLEditor::GetActiveTab() const
{
    return qobject_cast<TPLSQLTabSheet*>(EditorPages->currentWidget());
}

TPLSQLTabSheet* TPLSQLEditor::FindTab(const TProcedureItem* entry) const
{
    TPLSQLTabSheet* found = nullptr;
    for (int i = 0; i < TabCount(); ++i)
        if (Tab(i)->ProcedureItem.get() == entry)
            found = Tab(i);
    return found;
}

void TPLSQLEditor::ActivateTab(TPLSQLTabSheet* tab)
{
    if (!tab)
        return;
    if (EditorPages->currentWidget() != tab)
        EditorPages->setCurrentWidget(tab);   // the change handler binds the grids
    else if (RkGridView1->GridModel() != tab->ErrorModel.get() || RkGridView2->GridModel() != tab->ParamModel.get() ||
             RkGridView3->GridModel() != &tab->Debugger->Breakpoints())
        BindGrids(tab);   // every step activates the tab: a grid already showing it is not reset again
}

TPLSQLTabSheet* TPLSQLEditor::OpenProcedure(const std::shared_ptr<TProcedureItem>& entry)
{
    if (TPLSQLTabSheet* tab = FindTab(entry.get())) {
        ActivateTab(tab);
        return tab;
    }
    auto* tab = new TPLSQLTabSheet(EditorPages, this, entry);
    applyHighlighter(tab->SourceEdit);
    {
        // Binding happens once the tab is loaded, not on the page change.
        const QSignalBlocker block(EditorPages);
        EditorPages->addTab(tab, QString::fromStdString(entry->ProcedureFullName()));
        EditorPages->setCurrentWidget(tab);
    }
    try {
        LoadProcedure(tab, entry);
    } catch (...) {
        BindGrids(tab);
        throw;
    }
    BindGrids(tab);
    return tab;
}

void TPLSQLEditor::LoadProcedure(TPLSQLTabSheet* tab, const std::shared_ptr<TProcedureItem>& entry)
{
    TSmartQuery& query = Data().OraMeta;
    const std::string type(DBObjectTypeNames[entry->ProcedureTypes]);
    auto bindProgram = [&] {
        query.ParamByName("owner").SetAsString(entry->ProcedureOwner);
        query.ParamByName("name").SetAsString(entry->ProcedureName);
        query.ParamByName("type").SetAsString(type);
    };

    query.Close();
    query.Params().Clear();
    query.SQL().SetText(SourceSQL);
    bindProgram();
    wait_->Run(QStringLiteral("Reading %1...").arg(QString::fromStdString(entry->ProcedureFullName())),
               [&] { query.Open(); });

    tab->SourceEdit->clear();
    std::string text;
    bool first = true;
    for (query.First(); !query.Eof(); query.Next()) {
        const std::string row = query.Fields(0).AsString();
        std::string line(TrimRightBlanks(row));
        if (first && UpperAscii(TrimBlanks(row)).rfind(type, 0) == 0)
            line = "CREATE OR REPLACE " + line;
        if (!first)
            text += '\n';
        text += line;
        first = false;
    }
    tab->SourceEdit->setText(QString::fromStdString(text));
    tab->SourceEdit->setModified(false);
    query.Close();
    query.Params().Clear();

    query.SQL().SetText(ArgumentsSQL);
    bindProgram();
    wait_->Run(QStringLiteral("Reading arguments..."), [&] { query.Open(); });
    tab->ParamModel->SetGridView(RkGridView2);
    TSmartQueryReader reader(query);
    tab->ParamModel->LoadArguments(reader, entry);

    LoadLineMap(tab, *entry);
}

void TPLSQLEditor::LoadLineMap(TPLSQLTabSheet* tab, const TProcedureItem& entry)
{
    TOraSQL& statement = Data().sqGetLineNum;
    statement.ParamByName("program_namespace").SetAsInteger(1);
    statement.ParamByName("program_name").SetAsString(entry.ProcedureName);
    statement.ParamByName("program_owner").SetAsString(entry.ProcedureOwner);
    statement.ParamByName("LibUnitType").SetAsInteger(0);
    wait_->Run(QStringLiteral("Reading the line map..."), [&] { statement.Execute(); });

    struct RepaintOnExit {
        TPLSQLTabSheet* tab;
        ~RepaintOnExit() { tab->RepaintAll(); }
    } repaint{tab};

    if (statement.ParamByName("Status").AsInteger() != 0) {
        if (IModalUi* ui = ModalUi())
            ui->ShowPlainMessage(QStringLiteral("Status = >0 : 실패"));
        return;
    }
    const int maxLine = statement.ParamByName("MaxLine").AsInteger();
    (void)statement.ParamByName("NumEntryPts").AsInteger();
    DecodeLineMap(*tab->Debugger, maxLine, statement.ParamByName("LineMap").AsString());
}

void TPLSQLEditor::BindGrids(TPLSQLTabSheet* tab)
{
    if (!tab)
        return;
    RkGridView1->SetGridModel(tab->ErrorModel.get());
    RkGridView2->SetGridModel(tab->ParamModel.get());
    RkGridView3->SetGridModel(&tab->Debugger->Breakpoints());
    ShowWatches();
    QWidget* visible = PageControl2->currentWidget();
    for (TRkGridView* grid : {RkGridView1, RkGridView2, RkGridView3})
        if (grid->parentWidget() == visible)
            grid->Refresh();
}

void TPLSQLEditor::EditorPagesChange()
{
    BindGrids(GetActiveTab());
}

void TPLSQLEditor::SetTableNames(const QStringList& names)
{
    SynSQLSyn1->SetTableNames(names);
    for (int i = 0; i < TabCount(); ++i)
        applyHighlighter(Tab(i)->SourceEdit);
}

void TPLSQLEditor::applyHighlighter(QsciScintilla* editor)
{
    editor->setLexer(SynSQLSyn1);
}

void TPLSQLEditor::AppendLog(const QString& line)
{
    Memo1->appendPlainText(line);
}

void TPLSQLEditor::ClearOutput()
{
    Memo2->clear();
}

void TPLSQLEditor::ShowOutput(const std::vector<std::string>& lines)
{
    if (lines.empty())
        return;
    QStringList text;
    text.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines)
        text << QString::fromStdString(line);
    Memo2->appendPlainText(text.join('\n'));
    PageControl2->setCurrentWidget(Memo2->parentWidget());
}

void TPLSQLEditor::GotoError(int row)
{
    TPLSQLTabSheet* tab = GetActiveTab();
    if (!tab)
        return;
    const TErrorObject* error = tab->ErrorModel->GetItem(row);
    if (!error || error->Line < 1)
        return;
    tab->GotoLine(std::min(error->Line, tab->LineCount()), std::max(error->Position, 1));
    tab->SourceEdit->setFocus();
}

void TPLSQLEditor::Compile(TPLSQLTabSheet* tab)
{
    if (!tab)
        return;
    TDataModule1& data = Data();
    const std::string text = tab->SourceText();
    data.sqCreate.SQL().SetText(text);
    wait_->Run(QStringLiteral("Compiling %1...").arg(QString::fromStdString(tab->ProcedureItem->ProcedureFullName())),
               [&] { data.sqCreate.Execute(); });

    const TProcedureItem& entry = *tab->ProcedureItem;
    TSmartQuery& query = data.OraMeta;
    query.Close();
    query.Params().Clear();
    query.SQL().SetText(ErrorsSQL);
    query.ParamByName("objName").SetAsString(entry.ProcedureName);
    query.ParamByName("objType").SetAsString(std::string(DBObjectTypeNames[entry.ProcedureTypes]));
    query.ParamByName("objOwner").SetAsString(entry.ProcedureOwner);
    wait_->Run(QStringLiteral("Reading errors..."), [&] { query.Open(); });
    TSmartQueryReader reader(query);
    tab->ErrorModel->LoadErrors(reader);
    query.Close();
    query.Params().Clear();
    LoadLineMap(tab, entry);
    RkGridView1->Refresh();
}
