// The debug gutter and line colours of a program tab: glyph and colour of
// every attribute combination, what the editor shows, breakpoint toggling
// by gutter click and by Ctrl+F8, and marks staying on their line numbers.
#include "app/MainWindowFixture.h"

#include "editor/DebugSupportPlugin.h"

#include <Qsci/qsciscintilla.h>

#include <QTest>

namespace {

using DebugGutterTest = MainWindowFixture;

// Marker numbers of the editor: glyphs 0..5, then the line backgrounds.
constexpr unsigned BackCurrent = 1u << 6, BackBreakpoint = 1u << 7, BackGrey = 1u << 8;

TEST(DebugGutter, GlyphAndColoursOfEveryAttributeCombination)
{
    struct Case {
        TLineAttributes attributes;
        int glyph;
        bool special;
        TColor background;
    };
    const Case cases[] = {
        {laCurrent | laBreakpoint | laExecutable, 2, true, 0xFF0000},
        {laCurrent | laBreakpoint, 2, true, 0xFF0000},
        {laCurrent | laExecutable, 1, true, 0xFF0000},
        {laCurrent, 1, true, 0xFF0000},
        {laBreakpoint | laExecutable, 3, true, 0x0000FF},
        {laBreakpoint, 4, true, 0x808080},
        {laExecutable, 0, false, 0},
        {0, -1, false, 0},
        // A disabled breakpoint: the grey disc, the line's own colours.
        {laBreakpoint | laDisabled | laExecutable, 5, false, 0},
        {laBreakpoint | laDisabled, 5, false, 0},
        {laCurrent | laBreakpoint | laDisabled | laExecutable, 1, true, 0xFF0000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GutterGlyphOf(c.attributes), c.glyph) << int(c.attributes);
        const TSpecialLineColors colours = SpecialLineColorsOf(c.attributes);
        EXPECT_EQ(colours.Special, c.special) << int(c.attributes);
        if (c.special) {
            EXPECT_EQ(colours.Foreground, 0xFFFFFFu);
            EXPECT_EQ(colours.Background, c.background) << int(c.attributes);
        }
    }
}

unsigned Markers(TPLSQLTabSheet* tab, int line)
{
    return tab->SourceEdit->markersAtLine(line - 1);
}

// The text of a line carries the white-text indicator (checked mid-line).
bool WhiteText(TPLSQLTabSheet* tab, int line)
{
    QsciScintilla* edit = tab->SourceEdit;
    const long start = edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line - 1);
    const long end = edit->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line - 1);
    return edit->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, 8, (start + end) / 2) != 0;
}

// The y coordinate of a 1-based line's middle in the editor's viewport.
int LineY(TPLSQLTabSheet* tab, int line)
{
    const int height = static_cast<int>(tab->SourceEdit->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
    const int top = static_cast<int>(tab->SourceEdit->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
    return (line - 1 - top) * height + height / 2;
}

TEST_F(DebugGutterTest, TheEditorShowsTheRunStateOfEachLine)
{
    Connect();
    TPLSQLTabSheet* tab = Open("GET_GRADE");   // executable lines 4, 8, 11, 12
    EXPECT_EQ(Markers(tab, 4), 1u << 0);
    EXPECT_EQ(Markers(tab, 2), 0u);

    tab->Debugger->ToggleBreakpoint(8);        // executable
    tab->Debugger->ToggleBreakpoint(2);        // a declaration: not executable
    EXPECT_EQ(Markers(tab, 8), (1u << 3) | BackBreakpoint);
    EXPECT_EQ(Markers(tab, 2), (1u << 4) | BackGrey);
    // Special lines are drawn in white over their whole text.
    EXPECT_TRUE(WhiteText(tab, 8));
    EXPECT_FALSE(WhiteText(tab, 4));

    TPLSQLRunInfo stop;
    stop.Line = 8;
    tab->Debugger->ApplyRunInfo(&stop);
    EXPECT_EQ(tab->CurrentLineMark, 8);
    EXPECT_EQ(Markers(tab, 8), (1u << 2) | BackCurrent);
    EXPECT_EQ(tab->CaretLine(), 8);

    stop.Line = 11;
    tab->Debugger->ApplyRunInfo(&stop);
    EXPECT_EQ(Markers(tab, 8), (1u << 3) | BackBreakpoint) << "the old mark is painted again";
    EXPECT_EQ(Markers(tab, 11), (1u << 1) | BackCurrent);

    // A stop on the caret's line leaves the caret where it is.
    tab->SourceEdit->setCursorPosition(11, 4);
    stop.Line = 12;
    tab->Debugger->ApplyRunInfo(&stop);
    int line = 0, index = 0;
    tab->SourceEdit->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 11);
    EXPECT_EQ(index, 4);
}

TEST_F(DebugGutterTest, AClickInTheGutterWithAnyButtonTogglesABreakpoint)
{
    Connect();
    TPLSQLTabSheet* tab = Open("GET_GRADE");
    QWidget* viewport = tab->SourceEdit->viewport();
    const int x = tab->SourceEdit->marginWidth(0) + 5;
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(x, LineY(tab, 4)));
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(x, LineY(tab, 8)));
    QTest::mouseClick(viewport, Qt::MiddleButton, {}, QPoint(2, LineY(tab, 11)));   // on the line numbers
    EXPECT_TRUE(tab->Debugger->IsBreakpointLine(4));
    EXPECT_TRUE(tab->Debugger->IsBreakpointLine(8));
    EXPECT_TRUE(tab->Debugger->IsBreakpointLine(11));
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(x, LineY(tab, 8)));
    EXPECT_FALSE(tab->Debugger->IsBreakpointLine(8));
    EXPECT_EQ(window->Editor->RkGridView3->model()->rowCount(), 2) << "the Breakpoint grid follows";

    // Below the last line, and in the text itself, a click toggles nothing.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(x, LineY(tab, tab->LineCount() + 3)));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(x + 200, LineY(tab, 12)));
    EXPECT_EQ(tab->Debugger->Breakpoints().GetRowCount(), 2);
}

TEST_F(DebugGutterTest, CtrlF8TogglesABreakpointOnTheCaretLineOfTheActiveTabOnly)
{
    Connect();
    TPLSQLTabSheet* other = Open("BONUS_RATE");
    TPLSQLTabSheet* tab = Open("GET_GRADE");
    tab->SourceEdit->setCursorPosition(7, 3);
    tab->SourceEdit->setFocus();
    QTest::keyClick(tab->SourceEdit, Qt::Key_F8, Qt::ControlModifier);
    EXPECT_TRUE(tab->Debugger->IsBreakpointLine(8));
    EXPECT_EQ(other->Debugger->Breakpoints().GetRowCount(), 0);
    window->actToggleBreakpoint->trigger();
    EXPECT_FALSE(tab->Debugger->IsBreakpointLine(8));
}

TEST_F(DebugGutterTest, MarksStayOnTheirLineNumbersWhenLinesAreInsertedAbove)
{
    Connect();
    TPLSQLTabSheet* tab = Open("GET_GRADE");
    tab->Debugger->ToggleBreakpoint(8);
    tab->SourceEdit->insertAt("-- a new first line\n", 0, 0);
    ProcessEvents();
    EXPECT_EQ(Markers(tab, 8), (1u << 3) | BackBreakpoint);
    EXPECT_EQ(Markers(tab, 9) & ((1u << 3) | BackBreakpoint), 0u);
    EXPECT_TRUE(tab->Debugger->IsBreakpointLine(8));
}

} // namespace
