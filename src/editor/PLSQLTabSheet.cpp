// PLSQLTabSheet: one program tab of the editor frame: its editor, its
// program's models and run state, and the current-line mark.
#include "editor/frmPLSQLEditor.h"

#include "editor/SqlHighlighter.h"
#include "views/RkGridView.h"

#include <Qsci/qsciscintilla.h>

#include <QVBoxLayout>

TPLSQLTabSheet::TPLSQLTabSheet(TPLSQLEditerPage* owner, TPLSQLEditor* frame, std::shared_ptr<TProcedureItem> entry)
    : QWidget(owner), ProcedureItem(std::move(entry))
{
    const QString fullName = QString::fromStdString(ProcedureItem->ProcedureFullName());
    setObjectName("PLSQLTabSheet");
    GutterGlyphs = frame->GutterGlyphs;
    EditorFrame = frame;
    CurrentLineMark = -1;

    SourceEdit = new QsciScintilla(this);
    SourceEdit->setObjectName("SourceEdit");
    SourceEdit->setAccessibleName(fullName);
    SourceEdit->setUtf8(true);
    SourceEdit->setEolMode(QsciScintilla::EolUnix);
    SourceEdit->setWrapMode(QsciScintilla::WrapNone);
    SourceEdit->setFont(EditorFont());
    SourceEdit->setCaretLineVisible(false);
    SourceEdit->setIndentationsUseTabs(false);
    SourceEdit->setTabWidth(4);
    // The horizontal scroll range follows the longest line shown.
    SourceEdit->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    SourceEdit->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SourceEdit);

    Debugger = std::make_unique<TSampleDebugger>();
    Debugger->OnBreakpointChange = [this](TSampleDebugger* sender, int line) { DebuggerBreakpointChange(sender, line); };
    Debugger->OnCurrentLineChange = [this](TSampleDebugger* sender) { DebuggerCurrentLineChange(sender); };

    DebugPlugin = std::make_unique<TDebugSupportPlugin>(this);

    ErrorModel = std::make_unique<TErrorModel>();
    ParamModel = std::make_unique<TParamModel>();
    Watches = std::make_unique<TWatchList>();
}

TPLSQLTabSheet::~TPLSQLTabSheet()
{
    ParamModel.reset();
    ErrorModel.reset();
    DebugPlugin.reset();
    Debugger.reset();
    delete SourceEdit;
    SourceEdit = nullptr;
}

int TPLSQLTabSheet::LineCount() const
{
    return SourceEdit->lines();
}

int TPLSQLTabSheet::CaretLine() const
{
    int line = 0, index = 0;
    SourceEdit->getCursorPosition(&line, &index);
    return line + 1;
}

void TPLSQLTabSheet::GotoLine(int line, int column)
{
    if (line < 1)
        return;
    SourceEdit->setCursorPosition(line - 1, column > 0 ? column - 1 : 0);
    SourceEdit->ensureLineVisible(line - 1);
}

std::string TPLSQLTabSheet::SourceText() const
{
    const QString text = SourceEdit->text();
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()) + static_cast<std::size_t>(LineCount()));
    for (char c : text.toStdString()) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

void TPLSQLTabSheet::RepaintLine(int line)
{
    if (line >= 1 && line <= LineCount())
        DebugPlugin->PaintLines(line, line);
}

void TPLSQLTabSheet::RepaintAll()
{
    DebugPlugin->PaintAll();
}

void TPLSQLTabSheet::PaintGutterGlyphs(int first, int last)
{
    DebugPlugin->PaintLines(first, last);
}

TSpecialLineColors TPLSQLTabSheet::SourceEditSpecialLineColors(int line) const
{
    return SpecialLineColorsOf(Debugger->LineAttributes(line));
}

void TPLSQLTabSheet::SetCurrentLineMark(int line)
{
    if (line == CurrentLineMark)
        return;
    const int old = CurrentLineMark;
    CurrentLineMark = line;
    RepaintLine(old);
    if (line > 0 && CaretLine() != line)
        GotoLine(line);
    else if (line > 0)
        SourceEdit->ensureLineVisible(line - 1);
    RepaintLine(line);
}

void TPLSQLTabSheet::DebuggerCurrentLineChange(TSampleDebugger* sender)
{
    SetCurrentLineMark(sender->CurrentLine);
}

void TPLSQLTabSheet::DebuggerBreakpointChange(TSampleDebugger*, int line)
{
    if (line >= 1 && line <= LineCount())
        RepaintLine(line);
    else
        RepaintAll();
    EditorFrame->RkGridView3->Refresh();
    if (EditorFrame->OnBreakpointsChanged)
        EditorFrame->OnBreakpointsChanged(this);
}

void TPLSQLTabSheet::SourceEditGutterClick(int line)
{
    Debugger->ToggleBreakpoint(line);
}
