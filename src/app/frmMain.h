// frmMain: the main window: its components (menu, toolbar, object browser,
// editor frame, status bar), the command table and the short handlers that
// hand each command to the unit it belongs to.
//
// UI thread only.
#pragma once

#include "debugger/Variables.h"
#include "debugger/uTarnelDebugger.h"

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class TEntryListBox;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TBusyWait;
class TDebugRun;
class TImageList;
class TMainRunHost;
class TPLSQLEditor;
class TProcedureItem;
class TSPExecuteThread;
class TStopPageReader;
class TPLSQLTabSheet;
class TTransactions;
struct TVariable;

class TTarnelMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TTarnelMainForm(QWidget* parent = nullptr);
    ~TTarnelMainForm() override;

    // Components, under their component names.
    QMenu* File1 = nullptr;
    QMenu* mDebug = nullptr;
    // Commit and Rollback of the two sessions.
    QMenu* mTransaction = nullptr;
    QAction *mCommitDebugger = nullptr, *mRollbackDebugger = nullptr, *mCommitTarget = nullptr,
            *mRollbackTarget = nullptr;
    QAction *Connect1 = nullptr, *Disconect1 = nullptr, *SavePLSQLAs1 = nullptr, *LoadPLSQL1 = nullptr,
            *Exit1 = nullptr;
    QAction *mSetParameters = nullptr, *mRun = nullptr, *mRunToCursor = nullptr, *mCancel = nullptr,
            *miDebugStep = nullptr, *miDebugStepInto = nullptr, *mDebugStepOver = nullptr,
            *mRunToExcepton = nullptr, *mRunToHandler = nullptr, *mRunToReturn = nullptr,
            *miToggleBreakpoint = nullptr, *miClearBreakpoints = nullptr;
    QToolBar* tbDebug = nullptr;
    QObject* actlMain = nullptr;
    QAction *actCompile = nullptr, *actSetParameters = nullptr, *actRun = nullptr, *actRunToCursor = nullptr,
            *actCancel = nullptr, *actDebugStep = nullptr, *actDebugStepInto = nullptr,
            *actDebugStepOver = nullptr, *actRunToException = nullptr, *actRunToHandler = nullptr,
            *actRunToReturn = nullptr, *actToggleBreakpoint = nullptr, *actClearAllBreakpoints = nullptr,
            *actDebugGotoCursor = nullptr, *actDebugPause = nullptr;
    TImageList* imglActions = nullptr;
    TImageList* imglGutterGlyphs = nullptr;
    QSplitter* Splitter1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    TEntryListBox *ListBox1 = nullptr, *ListBox2 = nullptr, *ListBox3 = nullptr;
    QLabel* StatusText = nullptr;
    // Which sessions may hold uncommitted changes; empty when none.
    QLabel* TransactionText = nullptr;

    TPLSQLEditor* Editor = nullptr;

    // The worker of the active debug run; null when no run is active.
    TSPExecuteThread* ExecuteThread() const;
    // The debug run (made on first use); null before.
    TDebugRun* ActiveDebugRun() const { return debugRun_.get(); }
    TBusyWait& Wait() const { return *wait_; }
    // The sessions' uncommitted-changes marks (made on first use).
    TTransactions& Transactions();

    void UpdateCommandState();
    // Ends a debug run still active (abort) and joins its worker; the
    // sessions may be released afterwards. Called on closing. False while
    // a command is at work (the window then closes after it).
    bool Shutdown();

    // Command handlers.
    void Connect1Click();
    void Disconect1Click();
    void SavePLSQLAs1Click();
    void LoadPLSQL1Click();
    void Exit1Click();
    void ListBox1DblClick(TEntryListBox* sender);
    void actCompileExecute();
    void actSetParametersExecute();
    void actRunExecute();
    void actRunToCursorExecute();
    void actCancelExecute();
    void actDebugStepExecute();
    void actDebugStepIntoExecute();
    void actDebugStepOverExecute();
    void actRunToExceptionExecute();
    void actRunToHandlerExecute();
    void actRunToReturnExecute();
    // The seven step commands go through here (a TDebugCommand code).
    void RunDebugCommand(int command);
    void actToggleBreakpointExecute();
    void actClearAllBreakpointsExecute();
    void actDebugPauseExecute() {}
    // During a stopped run in the debugged program's tab: runs to the caret line.
    void actDebugGotoCursorExecute();
    // Enter in the Watches page's line: adds a watch to the active tab.
    bool AddWatch(const std::string& expression);
    // A value edited on the Variables page at a stop: SET_VALUE, its status
    // in the log (and in a box when it failed), then the pages read again.
    void ModifyVariable(const TVariable& variable, const std::string& value);
    void mCommitDebuggerClick();
    void mRollbackDebuggerClick();
    void mCommitTargetClick();
    void mRollbackTargetClick();

    // Opens the tab of a call stack frame's unit (a function or procedure of
    // the catalogue) with the caret on the frame's line.
    void OpenStackFrame(const std::string& owner, const std::string& name, int line);

    // The Set Parameters dialog for a program: 1 (Ok) or 2 (Cancel).
    int ShowSetParameters(const std::shared_ptr<TProcedureItem>& item);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    // Closing is allowed unless a command still waits on the server; a
    // debug run is ended first.
    bool FormCloseQuery();
    void createActions();
    void createMenus();
    void createToolBar();
    void createBrowser();
    // Runs a handler; what it throws goes to the default error display.
    void guarded(void (TTarnelMainForm::*handler)());
    // Cancels what the current wait waits for (closing the window).
    void cancelWaits();
    TDebugRun& debugRun();
    // The global RunInfo follows the run's record after each command.
    void syncRunInfo();
    struct CopyRunInfo;
    void createTransactionMenu();
    // The Call Stack, Variables and Watches pages follow the run: at a stop
    // the page shown is read at once, the others are emptied and read when
    // they are shown; without a stop all are empty.
    void showStopPages();
    // Reads the page shown when it has not been read at this stop.
    void readVisibleStopPage();
    // What waited for the end of a wait: edits of values, the page shown,
    // breakpoints changed meanwhile.
    void afterWait();
    // A value edited on the Variables page at stop number `stop`: sent at
    // once, or when the command at work has returned if the program is then
    // still at that stop; otherwise refused with a box.
    void variableEdited(const TVariable& variable, const std::string& value, int stop);
    void applyPendingEdits();
    // A tab's breakpoints changed: the run of its program takes the change
    // at once when stopped (else at its next stop).
    void breakpointsChanged(TPLSQLTabSheet* tab);
    bool stopped() const;
    TStopPageReader& stopReader();
    // The marks shown in the status bar and the menu.
    void showTransactions();
    // Asks about uncommitted changes before closing, ends a run, then does
    // what was answered; false when the window must stay open.
    bool settleBeforeClosing();

    std::unique_ptr<TBusyWait> wait_;
    std::unique_ptr<TMainRunHost> host_;
    std::unique_ptr<TDebugRun> debugRun_;
    std::unique_ptr<TTransactions> transactions_;
    bool closePending_ = false;
    // The stop pages (a set of bits) not read at the current stop.
    int stalePages_ = 0;
    // Counts the commands that move the program; an edit keeps the number
    // of the stop whose values it changes.
    int stopNumber_ = 0;
    struct TPendingEdit {
        TVariable Variable;
        std::string Value;
        int Stop = 0;
    };
    std::vector<TPendingEdit> pendingEdits_;
    bool afterWaitPending_ = false;
    bool breakpointsPending_ = false;
    std::unique_ptr<TStopPageReader> stopReader_;
};

// Program-wide values of the main window's unit.
extern TTarnelMainForm* TarnelMainForm;
// Seconds given to the server-side debugger as its default timeout.
extern int DebugTimeout;
// The one runtime-information record; lives with the main window.
extern TPLSQLRunInfo* RunInfo;
// The debug session id of the latest run.
extern std::string DebugSessionId;
