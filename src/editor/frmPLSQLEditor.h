// frmPLSQLEditor: the editor frame (one tab per opened program above, the
// Errors / Parameters / Breakpoint grids and the log below) and the program
// tab with its editor and its program's client-side state.
//
// UI thread only. Server statements go through the data module's debugger
// session and wait through the frame's BusyWait, so the window keeps
// painting.
#pragma once

#include "catalog/DBObjects.h"
#include "catalog/PLSQLParameter.h"
#include "debugger/Variables.h"
#include "debugger/Watches.h"
#include "debugger/uTarnelDebugger.h"
#include "editor/DebugSupportPlugin.h"
#include "editor/PLSQLErrorsGrid.h"

#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QPlainTextEdit;
class QTreeWidget;
class TOraSession;
class TWatchesView;
struct TVariable;
class QSplitter;
class QsciScintilla;
class TBusyWait;
class TCallStackView;
class TDebugSupportPlugin;
class TImageList;
class TPLSQLEditor;
class TRkGridView;
class TSynSQLSyn;

// The page control of program tabs.
class TPLSQLEditerPage : public QTabWidget {
    Q_OBJECT
public:
    explicit TPLSQLEditerPage(QWidget* parent = nullptr);
};

// One open program.
class TPLSQLTabSheet : public QWidget {
    Q_OBJECT
public:
    TPLSQLTabSheet(TPLSQLEditerPage* owner, TPLSQLEditor* frame, std::shared_ptr<TProcedureItem> entry);
    ~TPLSQLTabSheet() override;

    int CurrentLineMark = -1;
    std::shared_ptr<TProcedureItem> ProcedureItem;
    std::unique_ptr<TParamModel> ParamModel;
    QsciScintilla* SourceEdit = nullptr;
    std::unique_ptr<TSampleDebugger> Debugger;
    TImageList* GutterGlyphs = nullptr;
    std::unique_ptr<TDebugSupportPlugin> DebugPlugin;
    TPLSQLEditor* EditorFrame = nullptr;
    std::unique_ptr<TErrorModel> ErrorModel;
    // The tab's watch expressions; they stay across debug runs.
    std::unique_ptr<TWatchList> Watches;

    void SetCurrentLineMark(int line);
    void DebuggerCurrentLineChange(TSampleDebugger* sender);
    void DebuggerBreakpointChange(TSampleDebugger* sender, int line);
    // Gutter click on a 1-based line (already within the text).
    void SourceEditGutterClick(int line);
    // Glyphs and colours of lines first..last (1-based).
    void PaintGutterGlyphs(int first, int last);
    TSpecialLineColors SourceEditSpecialLineColors(int line) const;

    // The editor text, lines joined by CR LF, none after the last line.
    std::string SourceText() const;
    int LineCount() const;
    // 1-based line of the caret.
    int CaretLine() const;
    // Puts the caret at the start of a 1-based line and shows it.
    void GotoLine(int line, int column = 1);
    void RepaintLine(int line);
    void RepaintAll();
};

class TPLSQLEditor : public QWidget {
    Q_OBJECT
public:
    // `gutterGlyphs` is the main window's glyph list (not owned); `wait`
    // runs the server calls (not owned).
    TPLSQLEditor(QWidget* owner, TImageList* gutterGlyphs, TBusyWait* wait);
    ~TPLSQLEditor() override;

    TPLSQLEditerPage* EditorPages = nullptr;
    TImageList* GutterGlyphs = nullptr;
    QSplitter* Splitter2 = nullptr;
    QTabWidget* PageControl2 = nullptr;
    TRkGridView* RkGridView1 = nullptr;   // errors
    TRkGridView* RkGridView2 = nullptr;   // arguments
    TRkGridView* RkGridView3 = nullptr;   // breakpoints
    QPlainTextEdit* Memo1 = nullptr;      // the log
    QPlainTextEdit* Memo2 = nullptr;      // what the last run printed
    TCallStackView* CallStack = nullptr;  // the frames at the current stop
    QTreeWidget* VariablesView = nullptr; // the variables in scope at the current stop
    TWatchesView* WatchesPage = nullptr;  // the active tab's watches
    // The Breakpoint grid's context menu: for the selected row's breakpoint.
    QAction* actBreakpointEnabled = nullptr;
    QAction* actBreakpointProperties = nullptr;
    TSynSQLSyn* SynSQLSyn1 = nullptr;

    TPLSQLTabSheet* OpenProcedure(const std::shared_ptr<TProcedureItem>& entry);
    TPLSQLTabSheet* GetActiveTab() const;
    TPLSQLTabSheet* FindTab(const TProcedureItem* entry) const;
    int TabCount() const;
    TPLSQLTabSheet* Tab(int index) const;
    void LoadProcedure(TPLSQLTabSheet* tab, const std::shared_ptr<TProcedureItem>& entry);
    void LoadLineMap(TPLSQLTabSheet* tab, const TProcedureItem& entry);
    void BindGrids(TPLSQLTabSheet* tab);
    void EditorPagesChange();
    // Makes a tab the active one (binding the grids to it).
    void ActivateTab(TPLSQLTabSheet* tab);

    // The highlighter's table names, recolouring every editor.
    void SetTableNames(const QStringList& names);
    // Appends a line to the log and scrolls to it.
    void AppendLog(const QString& line);
    // The Output page: emptied when a run starts; the lines a run printed
    // are added when it ends, and the page comes to the front if there are any.
    void ClearOutput();
    void ShowOutput(const std::vector<std::string>& lines);
    // The Variables page: name and value of each variable (empty: none).
    // A value that was read can be edited (double-click or F2 on it).
    void ShowVariables(const std::vector<TVariable>& variables);
    // Shows the variables again as they were read: a cell whose edit was
    // not sent shows its value again.
    void RestoreVariables();
    // The number of the stop whose values the Variables page shows (the
    // window numbers its stops).
    int VariablesStop = 0;
    // An edited value, after the edit has closed: the variable, the text
    // typed and the stop the page showed when the edit was made.
    std::function<void(const TVariable& variable, const std::string& value, int stop)> OnModifyVariable;
    // A tab's breakpoints were toggled, cleared, enabled, disabled or given
    // a condition or hit count.
    std::function<void(TPLSQLTabSheet* tab)> OnBreakpointsChanged;
    // The Watches page shows the active tab's watches.
    void ShowWatches();
    // Adds a watch to a tab; with `stopped` (the debugger session, when the
    // tab's program is stopped) its value is read at once. A malformed
    // expression is refused with a box; false then.
    bool AddWatch(TPLSQLTabSheet* tab, const std::string& expression, TOraSession* stopped);
    void RemoveWatch(TPLSQLTabSheet* tab, int index);
    // The line of the Breakpoint grid's selected row; 0 when none.
    int SelectedBreakpointLine() const;
    // Enables a disabled breakpoint of the selected row, or disables it.
    void ToggleBreakpointEnabled();
    // The breakpoint dialog for the selected row.
    void EditBreakpoint();

    // Stores the active tab's text on the server and lists its errors.
    void Compile(TPLSQLTabSheet* tab);
    // Puts the active tab's caret on the line and column of an error row.
    void GotoError(int row);

    TBusyWait* Wait() const { return wait_; }

private:
    void applyHighlighter(QsciScintilla* editor);
    void createStopPages();
    void connectVariableEdits();
    bool fillingVariables_ = false;
    std::vector<TVariable> variables_;   // as shown

    TBusyWait* wait_;
};
