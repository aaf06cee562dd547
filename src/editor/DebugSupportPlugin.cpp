// DebugSupportPlugin: the run state painted into a QScintilla editor with
// markers (glyphs in the symbol margin, line backgrounds) and a text
// indicator (white text on special lines).
#include "editor/DebugSupportPlugin.h"

#include "editor/frmPLSQLEditor.h"
#include "views/ImageList.h"

#include <Qsci/qsciscintilla.h>

#include <QMouseEvent>
#include <QWidget>

namespace {

// Markers 0..5 are the glyphs; then the three line backgrounds.
constexpr int GlyphCount = 6;
constexpr int BackCurrent = 6, BackBreakpoint = 7, BackBreakpointNotExecutable = 8;
constexpr int WhiteTextIndicator = 8;
constexpr int LineNumberMargin = 0, GlyphMargin = 1;

QColor ToQColor(TColor c)
{
    return ColorFromTColor(c);
}

} // namespace

int GutterGlyphOf(TLineAttributes a)
{
    const bool current = a & laCurrent, executable = a & laExecutable;
    // A disabled breakpoint is drawn as the grey disc and stops nothing.
    const bool breakpoint = (a & laBreakpoint) && !(a & laDisabled);
    if (current)
        return breakpoint ? 2 : 1;
    if ((a & laBreakpoint) && (a & laDisabled))
        return 5;
    if (breakpoint)
        return executable ? 3 : 4;
    return executable ? 0 : -1;
}

TSpecialLineColors SpecialLineColorsOf(TLineAttributes a)
{
    if (a & laCurrent)
        return {true, 0xFFFFFF, 0xFF0000};
    if (a & laDisabled)
        return {};
    if ((a & laBreakpoint) && (a & laExecutable))
        return {true, 0xFFFFFF, 0x0000FF};
    if (a & laBreakpoint)
        return {true, 0xFFFFFF, 0x808080};
    return {};
}

TDebugSupportPlugin::TDebugSupportPlugin(TPLSQLTabSheet* tab) : QObject(tab), TabSheet(tab)
{
    QsciScintilla* edit = TabSheet->SourceEdit;
    edit->setMarginType(LineNumberMargin, QsciScintilla::NumberMargin);
    edit->setMarginWidth(LineNumberMargin, QStringLiteral("00000"));
    edit->setMarginType(GlyphMargin, QsciScintilla::SymbolMargin);
    edit->setMarginWidth(GlyphMargin, 18);
    edit->setMarginMarkerMask(LineNumberMargin, 0);
    edit->setMarginMarkerMask(GlyphMargin, (1 << GlyphCount) - 1);
    edit->setMarginSensitivity(GlyphMargin, false);   // clicks are taken by the event filter
    defineMarkers();

    connect(edit, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int, int linesAdded, int, int, int, int, int) {
                textModified(position, type, linesAdded);
            });
    edit->viewport()->installEventFilter(this);
}

TDebugSupportPlugin::~TDebugSupportPlugin()
{
    if (TabSheet->SourceEdit) {
        TabSheet->SourceEdit->viewport()->removeEventFilter(this);
        disconnect(TabSheet->SourceEdit, nullptr, this, nullptr);
    }
}

void TDebugSupportPlugin::defineMarkers()
{
    QsciScintilla* edit = TabSheet->SourceEdit;
    const qreal dpr = edit->devicePixelRatioF();
    if (TabSheet->GutterGlyphs) {
        edit->SendScintilla(QsciScintillaBase::SCI_RGBAIMAGESETSCALE, static_cast<unsigned long>(dpr * 100));
        for (int i = 0; i < GlyphCount; ++i)
            edit->markerDefine(TabSheet->GutterGlyphs->Pixmap(i, dpr).toImage(), i);
    }
    const std::pair<int, TColor> backs[] = {
        {BackCurrent, 0xFF0000}, {BackBreakpoint, 0x0000FF}, {BackBreakpointNotExecutable, 0x808080}};
    for (auto [marker, colour] : backs) {
        edit->markerDefine(QsciScintilla::Background, marker);
        edit->setMarkerBackgroundColor(ToQColor(colour), marker);
    }
    edit->indicatorDefine(QsciScintilla::TextColorIndicator, WhiteTextIndicator);
    edit->setIndicatorForegroundColor(ToQColor(0xFFFFFF), WhiteTextIndicator);
}

void TDebugSupportPlugin::paintLine(int line, bool clearFirst)
{
    QsciScintilla* edit = TabSheet->SourceEdit;
    const int sciLine = line - 1;
    const TLineAttributes attributes = TabSheet->Debugger->LineAttributes(line);
    const long start = edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, sciLine);
    const long end = edit->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, sciLine);
    if (clearFirst) {
        edit->markerDelete(sciLine, -1);
        edit->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, start, end - start);
    }
    const int glyph = GutterGlyphOf(attributes);
    if (glyph >= 0)
        edit->markerAdd(sciLine, glyph);
    const TSpecialLineColors colours = TabSheet->SourceEditSpecialLineColors(line);
    if (!colours.Special)
        return;
    const int back = (attributes & laCurrent)        ? BackCurrent
                     : (attributes & laExecutable) ? BackBreakpoint
                                                   : BackBreakpointNotExecutable;
    edit->markerAdd(sciLine, back);
    if (end > start)
        edit->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, start, end - start);
}

void TDebugSupportPlugin::PaintLines(int first, int last)
{
    QsciScintilla* edit = TabSheet->SourceEdit;
    first = std::max(first, 1);
    last = std::min(last, edit->lines());
    edit->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, WhiteTextIndicator);
    for (int line = first; line <= last; ++line)
        paintLine(line, true);
}

void TDebugSupportPlugin::PaintAll()
{
    pendingAll_ = false;
    pendingFrom_ = 0;
    QsciScintilla* edit = TabSheet->SourceEdit;
    edit->markerDeleteAll(-1);
    edit->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, WhiteTextIndicator);
    edit->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0,
                        edit->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    const int lines = edit->lines();
    for (int line = 1; line <= lines; ++line)
        if (TabSheet->Debugger->LineAttributes(line) != 0)
            paintLine(line, false);
}

void TDebugSupportPlugin::textModified(int position, int type, int linesAdded)
{
    if (!(type & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)))
        return;
    // Markers travel with the text; the marks belong to line numbers, so the
    // lines from the edit on are painted again once the edit is done.
    QsciScintilla* edit = TabSheet->SourceEdit;
    const int line = static_cast<int>(edit->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position)) + 1;
    const bool wasPending = pendingAll_ || pendingFrom_ > 0;
    if (linesAdded != 0)
        pendingAll_ = true;
    if (pendingFrom_ == 0 || line < pendingFrom_)
        pendingFrom_ = line;
    if (!wasPending)
        QMetaObject::invokeMethod(this, [this] { flushPending(); }, Qt::QueuedConnection);
}

void TDebugSupportPlugin::flushPending()
{
    if (pendingAll_) {
        PaintAll();
        return;
    }
    if (pendingFrom_ > 0)
        PaintLines(pendingFrom_, pendingFrom_);
    pendingFrom_ = 0;
}

bool TDebugSupportPlugin::InGutter(int x) const
{
    QsciScintilla* edit = TabSheet->SourceEdit;
    int width = 0;
    for (int margin = 0; margin < 5; ++margin)
        width += edit->marginWidth(margin);
    return x >= 0 && x < width;
}

int TDebugSupportPlugin::LineAtY(int y) const
{
    QsciScintilla* edit = TabSheet->SourceEdit;
    const int height = static_cast<int>(edit->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
    if (height <= 0 || y < 0)
        return 0;
    const long top = edit->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long display = std::max<long>(0, y / height + top);
    const long docLine = edit->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, display);
    if (display >= edit->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT))
        return 0;
    return static_cast<int>(docLine) + 1;
}

bool TDebugSupportPlugin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    if (!InGutter(pos.x()))
        return false;
    // Every press toggles, the second press of a double click too.
    if (const int line = LineAtY(pos.y()); line > 0)
        TabSheet->SourceEditGutterClick(line);
    return true;
}
