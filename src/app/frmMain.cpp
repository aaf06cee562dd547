// frmMain: the main window's components, layout and command table.
#include "app/frmMain.h"

#include "app/MainRunHost.h"
#include "app/Transactions.h"
#include "debugger/DebugRun.h"
#include "debugger/StopPages.h"
#include "db/OraError.h"
#include "editor/CallStackView.h"
#include "editor/WatchesView.h"
#include "editor/frmPLSQLEditor.h"
#include "views/AppImages.h"
#include "views/BusyWait.h"
#include "views/ImageList.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include "views/EntryListModel.h"
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TTarnelMainForm* TarnelMainForm = nullptr;
int DebugTimeout = 60;
TPLSQLRunInfo* RunInfo = nullptr;
std::string DebugSessionId;

namespace {

QAction* MakeAction(QObject* list, QWidget* window, const char* name, const QString& caption,
                    const QKeySequence& shortcut, TImageList* images, int image)
{
    auto* action = new QAction(caption, list);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    if (image >= 0)
        action->setIcon(images->Icon(image));
    action->setProperty("Category", "Debug");
    window->addAction(action);   // shortcuts work without a menu entry too
    return action;
}

QAction* MenuEntry(QMenu* menu, const char* name, QAction* action)
{
    // The menu entry shows its action's caption and shortcut and follows it;
    // five of them are enabled on their own (see UpdateCommandState).
    auto* entry = new QAction(action->text(), menu);
    entry->setObjectName(name);
    entry->setShortcut(action->shortcut());
    entry->setShortcutContext(Qt::WidgetShortcut);   // the action itself carries the shortcut
    QObject::connect(entry, &QAction::triggered, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, entry, [entry, action] {
        if (!entry->property("ownEnabling").toBool())
            entry->setEnabled(action->isEnabled());
    });
    menu->addAction(entry);
    return entry;
}

} // namespace

TTarnelMainForm::TTarnelMainForm(QWidget* parent) : QMainWindow(parent)
{
    TarnelMainForm = this;
    setObjectName("TarnelMainForm");
    setWindowTitle("Tarnel Ver 0.1");
    setWindowIcon(AppIcon());
    setGeometry(265, 72, 800, 600);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    setFont(font);

    wait_ = std::make_unique<TBusyWait>(nullptr);
    wait_->Watch(this);
    host_ = std::make_unique<TMainRunHost>(*this);

    imglActions = new TImageList("imglActions", 10, 16, 16,
                                 [](int i, qreal dpr) { return ActionIcon(i).pixmap(QSize(16, 16), dpr); }, this);
    imglGutterGlyphs = new TImageList("imglGutterGlyphs", 6, 11, 14, &GutterGlyph, this);

    createActions();
    createMenus();
    createToolBar();
    createBrowser();

    auto* status = new QStatusBar(this);
    status->setObjectName("Statusbar");
    status->setFixedHeight(19);
    StatusText = new QLabel(QStringLiteral(" Ready"), status);
    StatusText->setObjectName("StatusText");
    status->addWidget(StatusText, 1);
    TransactionText = new QLabel(status);
    TransactionText->setObjectName("TransactionText");
    status->addPermanentWidget(TransactionText);
    setStatusBar(status);
    wait_->OnStatus = [this](const QString& text) {
        StatusText->setText(text.isEmpty() ? QStringLiteral(" Ready") : QStringLiteral(" ") + text);
    };

    FormCreate();
    Editor->CallStack->OnOpenFrame = [this](const TStackFrame& frame) {
        if (wait_->Busy())
            return;
        try {
            OpenStackFrame(frame.Owner, frame.Name, frame.Line);
        } catch (const std::exception& e) {
            db::ShowError(e);
        }
    };
    Editor->WatchesPage->OnAdd = [this](const std::string& expression) {
        if (wait_->Busy())
            return false;
        try {
            return AddWatch(expression);
        } catch (const std::exception& e) {
            db::ShowError(e);
            return false;
        }
    };
    Editor->OnModifyVariable = [this](const TVariable& variable, const std::string& value, int stop) {
        variableEdited(variable, value, stop);
    };
    Editor->OnBreakpointsChanged = [this](TPLSQLTabSheet* tab) { breakpointsChanged(tab); };
    connect(Editor->PageControl2, &QTabWidget::currentChanged, this, [this] { readVisibleStopPage(); });
    wait_->OnIdle = [this] {
        if (afterWaitPending_)
            QTimer::singleShot(0, this, [this] { afterWait(); });
    };
    Splitter1->addWidget(Editor);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({240, 560});
}

TTarnelMainForm::~TTarnelMainForm()
{
    FormDestroy();
    transactions_.reset();
    if (TarnelMainForm == this)
        TarnelMainForm = nullptr;
}

void TTarnelMainForm::FormCreate()
{
    DebugTimeout = 60;
    RunInfo = new TPLSQLRunInfo();
    Editor = new TPLSQLEditor(this, imglGutterGlyphs, wait_.get());
    UpdateCommandState();
}

void TTarnelMainForm::FormDestroy()
{
    Shutdown();
    debugRun_.reset();
    delete Editor;
    Editor = nullptr;
    delete RunInfo;
    RunInfo = nullptr;
}

void TTarnelMainForm::createActions()
{
    actlMain = new QObject(this);
    actlMain->setObjectName("actlMain");
    auto act = [this](const char* name, const QString& caption, const QKeySequence& key, int image,
                      void (TTarnelMainForm::*handler)()) {
        QAction* a = MakeAction(actlMain, this, name, caption, key, imglActions, image);
        if (handler)
            connect(a, &QAction::triggered, this, [this, handler] { guarded(handler); });
        return a;
    };
    using T = TTarnelMainForm;
    actCompile = act("actCompile", "actCompile", {}, 9, &T::actCompileExecute);
    actCompile->setToolTip("Compile");
    actSetParameters = act("actSetParameters", "Set Parameters", QKeySequence("Shift+Ctrl+F9"), -1,
                           &T::actSetParametersExecute);
    actRun = act("actRun", "Run", QKeySequence("F11"), 0, &T::actRunExecute);
    actRunToCursor = act("actRunToCursor", "Run To Cursor", QKeySequence("F12"), 2, &T::actRunToCursorExecute);
    actCancel = act("actCancel", "Cancel", {}, 4, &T::actCancelExecute);
    actDebugStep = act("actDebugStep", "Step", QKeySequence("F8"), 1, &T::actDebugStepExecute);
    actDebugStepInto = act("actDebugStepInto", "Step Into", {}, -1, &T::actDebugStepIntoExecute);
    actDebugStepOver = act("actDebugStepOver", "Step Over", {}, -1, &T::actDebugStepOverExecute);
    actRunToException = act("actRunToException", "Run To Exception", {}, -1, &T::actRunToExceptionExecute);
    actRunToHandler = act("actRunToHandler", "Run To Handler", {}, -1, &T::actRunToHandlerExecute);
    actRunToReturn = act("actRunToReturn", "Run To Return", {}, -1, &T::actRunToReturnExecute);
    actToggleBreakpoint = act("actToggleBreakpoint", "Toggle Breakpoint", QKeySequence("Ctrl+F8"), 5,
                              &T::actToggleBreakpointExecute);
    actClearAllBreakpoints = act("actClearAllBreakpoints", "Clear All Breakpoints", QKeySequence("Shift+Ctrl+F8"), 6,
                                 &T::actClearAllBreakpointsExecute);
    actDebugGotoCursor = act("actDebugGotoCursor", "Goto Cursor", QKeySequence("F4"), 2,
                             &T::actDebugGotoCursorExecute);
    actDebugPause = act("actDebugPause", "Pause", QKeySequence("Esc"), 3, &T::actDebugPauseExecute);
}

void TTarnelMainForm::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    File1 = bar->addMenu("File");
    File1->setObjectName("File1");
    auto entry = [](QMenu* menu, const char* name, const QString& caption, const QKeySequence& key = {}) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        a->setShortcut(key);
        return a;
    };
    Connect1 = entry(File1, "Connect1", "Connect", QKeySequence("Ctrl+L"));
    connect(Connect1, &QAction::triggered, this, [this] { guarded(&TTarnelMainForm::Connect1Click); });
    Disconect1 = entry(File1, "Disconect1", "Disconect");
    connect(Disconect1, &QAction::triggered, this, [this] { guarded(&TTarnelMainForm::Disconect1Click); });
    File1->addSeparator()->setObjectName("N2");
    SavePLSQLAs1 = entry(File1, "SavePLSQLAs1", "Save PL/SQL As...", QKeySequence("Ctrl+S"));
    connect(SavePLSQLAs1, &QAction::triggered, this, [this] { guarded(&TTarnelMainForm::SavePLSQLAs1Click); });
    LoadPLSQL1 = entry(File1, "LoadPLSQL1", "Load PL/SQL...");
    connect(LoadPLSQL1, &QAction::triggered, this, [this] { guarded(&TTarnelMainForm::LoadPLSQL1Click); });
    File1->addSeparator()->setObjectName("N3");
    Exit1 = entry(File1, "Exit1", "E&xit");
    connect(Exit1, &QAction::triggered, this, [this] { guarded(&TTarnelMainForm::Exit1Click); });

    mDebug = bar->addMenu("&Debug");
    mDebug->setObjectName("mDebug");
    mSetParameters = MenuEntry(mDebug, "mSetParameters", actSetParameters);
    mRun = MenuEntry(mDebug, "mRun", actRun);
    mDebug->addSeparator()->setObjectName("N4");
    mRunToCursor = MenuEntry(mDebug, "mRunToCursor", actRunToCursor);
    mCancel = MenuEntry(mDebug, "mCancel", actCancel);
    mDebug->addSeparator()->setObjectName("N5");
    miDebugStep = MenuEntry(mDebug, "miDebugStep", actDebugStep);
    miDebugStepInto = MenuEntry(mDebug, "miDebugStepInto", actDebugStepInto);
    mDebugStepOver = MenuEntry(mDebug, "mDebugStepOver", actDebugStepOver);
    mRunToExcepton = MenuEntry(mDebug, "mRunToExcepton", actRunToException);
    mRunToHandler = MenuEntry(mDebug, "mRunToHandler", actRunToHandler);
    mRunToReturn = MenuEntry(mDebug, "mRunToReturn", actRunToReturn);
    mDebug->addSeparator()->setObjectName("N1");
    miToggleBreakpoint = MenuEntry(mDebug, "miToggleBreakpoint", actToggleBreakpoint);
    miClearBreakpoints = MenuEntry(mDebug, "miClearBreakpoints", actClearAllBreakpoints);
    for (QAction* own : {miDebugStepInto, mDebugStepOver, mRunToExcepton, mRunToHandler, mRunToReturn})
        own->setProperty("ownEnabling", true);
    createTransactionMenu();
}

void TTarnelMainForm::createTransactionMenu()
{
    mTransaction = menuBar()->addMenu("&Transaction");
    mTransaction->setObjectName("mTransaction");
    const struct {
        const char* name;
        const char* caption;
        QAction** field;
        void (TTarnelMainForm::*handler)();
    } entries[] = {
        {"mCommitDebugger", "Commit Debugger Session", &mCommitDebugger, &TTarnelMainForm::mCommitDebuggerClick},
        {"mRollbackDebugger", "Rollback Debugger Session", &mRollbackDebugger,
         &TTarnelMainForm::mRollbackDebuggerClick},
        {"mCommitTarget", "Commit Target Session", &mCommitTarget, &TTarnelMainForm::mCommitTargetClick},
        {"mRollbackTarget", "Rollback Target Session", &mRollbackTarget, &TTarnelMainForm::mRollbackTargetClick},
    };
    for (const auto& e : entries) {
        QAction* a = mTransaction->addAction(e.caption);
        a->setObjectName(e.name);
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this, handler = e.handler] { guarded(handler); });
        *e.field = a;
    }
}

void TTarnelMainForm::createToolBar()
{
    tbDebug = addToolBar("Debug");
    tbDebug->setObjectName("tbDebug");
    tbDebug->setMovable(false);
    tbDebug->setIconSize(QSize(16, 16));
    tbDebug->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto button = [this](const char* name, QAction* action) {
        tbDebug->addAction(action);
        auto* b = qobject_cast<QToolButton*>(tbDebug->widgetForAction(action));
        b->setObjectName(name);
        b->setAutoRaise(true);
        if (action != actCompile)
            b->setToolTip(QString());   // only Compile shows a tooltip
        return b;
    };
    auto separator = [this](const char* name) { tbDebug->addSeparator()->setObjectName(name); };
    button("ToolButton2", actCompile);
    separator("ToolButton3");
    button("tbtnRun", actRun);
    button("tbtnStop", actCancel);
    separator("ToolButton1");
    button("ToolButton5", actRunToCursor);
    button("tbtnStep", actDebugStep);
    separator("ToolButton4");
    button("tbtnToggleBreakpoint", actToggleBreakpoint);
    button("tbtnClearAllBreakpoints", actClearAllBreakpoints);
}

void TTarnelMainForm::createBrowser()
{
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setChildrenCollapsible(false);
    setCentralWidget(Splitter1);

    PageControl1 = new QTabWidget(Splitter1);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setMinimumWidth(120);
    PageControl1->tabBar()->setExpanding(true);
    PageControl1->setUsesScrollButtons(false);
    const struct {
        const char* sheet;
        const char* list;
        const char* caption;
        TEntryListBox** field;
    } pages[] = {{"TabSheet1", "ListBox1", "Function", &ListBox1},
                 {"TabSheet2", "ListBox2", "Procedure", &ListBox2},
                 {"TabSheet3", "ListBox3", "Package", &ListBox3}};
    for (const auto& page : pages) {
        auto* sheet = new QWidget(PageControl1);
        sheet->setObjectName(page.sheet);
        auto* list = new TEntryListBox(sheet);
        list->setObjectName(page.list);
        list->setAccessibleName(page.caption);
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(list);
        connect(list, &TEntryListBox::DblClick, this, [this, list] {
            if (wait_->Busy())
                return;
            try {
                ListBox1DblClick(list);
            } catch (const std::exception& e) {
                db::ShowError(e);
            }
        });
        PageControl1->addTab(sheet, page.caption);
        *page.field = list;
    }
    PageControl1->setCurrentIndex(0);
    Splitter1->addWidget(PageControl1);
}

void TTarnelMainForm::UpdateCommandState()
{
    const bool tabOpen = Editor && Editor->TabCount() > 0;
    const bool running = ExecuteThread() != nullptr;
    for (QAction* a : {actCompile, actSetParameters, actRun, actRunToCursor})
        a->setEnabled(tabOpen && !running);
    for (QAction* a : {actCancel, actDebugStep})
        a->setEnabled(tabOpen && running);
    for (QAction* a : {miDebugStepInto, mDebugStepOver, mRunToExcepton, mRunToHandler, mRunToReturn})
        a->setEnabled(tabOpen && running);
    for (QAction* a : {actToggleBreakpoint, actClearAllBreakpoints})
        a->setEnabled(tabOpen);
    showTransactions();
}

bool TTarnelMainForm::FormCloseQuery()
{
    // Uncommitted changes are asked about first; the user may stay.
    if (!wait_->Busy() && !settleBeforeClosing())
        return false;
    if (!wait_->Busy() && Shutdown())
        return true;
    // A command is waiting on the server: its statement is cancelled, and
    // the window closes as soon as the command has returned.
    closePending_ = true;
    cancelWaits();
    return false;
}

void TTarnelMainForm::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}
