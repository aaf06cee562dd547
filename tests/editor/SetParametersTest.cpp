// Tests of the Set Parameters dialog on Qt's offscreen platform: the layout
// by component name, the generated block, Rebuild, Ok and Cancel, and the
// hand-over of the shared argument model between the dialog's grid and the
// Parameters grid it came from.
#include "editor/frmSetParameters.h"

#include "catalog/ArgumentRows.h"
#include "catalog/DBObjects.h"
#include "catalog/DBOraclePLSQL.h"
#include "catalog/PLSQLParameter.h"
#include "views/GuiTestApp.h"
#include "views/ModalUi.h"

#include <Qsci/qsciscintilla.h>

#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers the modal interface: runs the test's script on each dialog and
// records the messages.
class TestModalUi : public IModalUi {
public:
    std::function<void(TSetParametersForm&)> OnDialog;
    QStringList Messages;
    int Dialogs = 0;

    void ShowMessage(const QString& text) override { Messages << text; }
    void ShowPlainMessage(const QString& text) override { Messages << text; }
    void ShowError(const QString& text) override { Messages << text; }
    int ExecDialog(QDialog& dialog) override
    {
        ++Dialogs;
        auto* form = qobject_cast<TSetParametersForm*>(&dialog);
        if (!form)
            return QDialog::Rejected;
        form->show();
        if (OnDialog)
            OnDialog(*form);
        return form->result();
    }
    bool Execute(TConnectDialogModel&) override { return false; }
};

QString Lines(std::initializer_list<const char*> lines)
{
    QString text;
    for (const char* line : lines)
        text += QString::fromUtf8(line) + QStringLiteral("\r\n");
    return text;
}

class SetParametersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Function DEMO.F(A IN VARCHAR2, B OUT NUMBER, C IN/OUT DATE) RETURN NUMBER.
        auto data = ArgumentsDataSet({{std::nullopt, 0, "NUMBER", "OUT"},
                                      {"A", 1, "VARCHAR2", "IN"},
                                      {"B", 2, "NUMBER", "OUT"},
                                      {"C", 3, "DATE", "IN/OUT"}});
        model.LoadArguments(data, item);
        for (const char* caption : {"Name", "Mode", "Type", "Value"})
            parameters.AddColumn(caption, TRkColumnKind::Textual, 80);
        parameters.setObjectName("RkGridView2");
        model.SetGridView(&parameters);
        parameters.SetGridModel(&model);
        SetModalUi(&ui);
    }
    void TearDown() override { SetModalUi(nullptr); }

    // Types a value into a value cell of the dialog's grid and commits it.
    static void TypeValue(TSetParametersForm& form, int row, const QString& text)
    {
        TRkGridView& grid = *form.RkGridView1;
        grid.edit(grid.model()->index(row, 3));
        ASSERT_TRUE(grid.IsEditing());
        QLineEdit* editor = grid.ColumnEditor(3);
        editor->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &enter);
        QCoreApplication::processEvents();
    }

    // What the Parameters grid must be given back after every closing.
    void ExpectModelBackHome()
    {
        EXPECT_EQ(model.GetGridView(), &parameters);
        EXPECT_EQ(parameters.GridModel(), &model);
    }

    QApplication& app = GuiTestApp();
    std::shared_ptr<TProcedureItem> item = std::make_shared<TProcedureItem>("DEMO", "F", ptFunction);
    TParamModel model;
    TRkGridView parameters;
    TestModalUi ui;
    QString Block() const { return QString::fromStdString(BuildCallBlock(*item)); }
};

TEST_F(SetParametersTest, OpensWithTheLayoutTheProgramAndAFreshBlock)
{
    item->Script = "stored earlier";
    bool seen = false;
    ui.OnDialog = [&](TSetParametersForm& form) {
        seen = true;
        EXPECT_EQ(form.windowTitle(), "Set Parameters");
        EXPECT_EQ(form.size(), QSize(654, 480));
        for (const char* name : {"Panel1", "Panel2", "GroupBox1", "GroupBox2", "GroupBox3",
                                 "ListBox1", "RkGridView1", "Splitter1", "Splitter2", "SynEdit1",
                                 "Button1", "Button2", "Button3"})
            EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
        EXPECT_EQ(form.GroupBox1->title(), "Procedure");
        EXPECT_EQ(form.GroupBox2->title(), "Arguments");
        EXPECT_EQ(form.GroupBox3->title(), "Code");
        EXPECT_EQ(form.Button1->text(), "Ok");
        EXPECT_EQ(form.Button2->text(), "Cancel");
        EXPECT_EQ(form.Button3->text(), "Rebuild Code");
        EXPECT_EQ(form.Panel1->height(), 35);
        EXPECT_EQ(form.Splitter1->sizes().value(0), 145);
        EXPECT_EQ(form.GroupBox1->width(), 185);

        TRkGridView& grid = *form.RkGridView1;
        ASSERT_EQ(grid.ColumnCount(), 4);
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(grid.Column(column).Caption, "");
            EXPECT_EQ(grid.Column(column).Kind, TRkColumnKind::Textual);
            EXPECT_EQ(grid.columnWidth(column), 80);
        }
        EXPECT_EQ(grid.GridModel(), &model);
        EXPECT_EQ(model.GetGridView(), &grid);
        EXPECT_EQ(form.SavedGridView(), &parameters);
        ASSERT_EQ(grid.model()->rowCount(), 4);
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(grid.model()->index(row, 3).data().toString(), "Null") << row;
        EXPECT_EQ(grid.model()->index(1, 0).data().toString(), "A");

        ASSERT_EQ(form.ListBox1->count(), 1);
        EXPECT_EQ(form.ListBox1->item(0)->text(), "F");  // the name, not DEMO.F

        EXPECT_EQ(form.SynEdit1->text(), Block());
        EXPECT_EQ(form.SynEdit1->text(0), "DECLARE\r\n");
        EXPECT_EQ(form.SynEdit1->lexer(), nullptr);
        const QFontMetrics metrics(form.SynEdit1->font());
        EXPECT_EQ(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W'));  // monospace
        EXPECT_EQ(form.SynEdit1->font().pointSize(), 10);
        form.Button2->click();
    };
    EXPECT_EQ(ShowSetParameters(nullptr, item), mrCancel);
    EXPECT_TRUE(seen);
    EXPECT_EQ(item->Script, "stored earlier");
    ExpectModelBackHome();
}

TEST_F(SetParametersTest, RebuildRestoresTheGeneratedBlock)
{
    ui.OnDialog = [&](TSetParametersForm& form) {
        TypeValue(form, 1, "x");  // values never enter the block
        form.SynEdit1->setText("garbage");
        form.Button3->click();
        EXPECT_EQ(form.SynEdit1->text(), Block());
        form.Button1->click();
    };
    EXPECT_EQ(ShowSetParameters(nullptr, item), mrOk);
    EXPECT_EQ(QString::fromStdString(item->Script), Block());
}

TEST_F(SetParametersTest, OkStoresTheEditedCodeAndEveryOpeningIsFresh)
{
    const QString edited = Lines({"BEGIN", "  :ret := DEMO.F('한글', :B, :C);", "END;"});
    ui.OnDialog = [&](TSetParametersForm& form) {
        form.SynEdit1->setText(edited);
        form.Button1->click();
        EXPECT_EQ(form.RkGridView1->GridModel(), nullptr);
    };
    EXPECT_EQ(ShowSetParameters(nullptr, item), mrOk);
    EXPECT_EQ(item->Script, edited.toStdString());
    ExpectModelBackHome();

    // The stored code is not shown again: the next opening builds anew.
    ui.OnDialog = [&](TSetParametersForm& form) {
        EXPECT_EQ(form.SynEdit1->text(), Block());
        form.close();
    };
    EXPECT_EQ(ShowSetParameters(nullptr, item), mrCancel);
    EXPECT_EQ(item->Script, edited.toStdString());
    EXPECT_EQ(ui.Dialogs, 2);
    ExpectModelBackHome();
}

TEST_F(SetParametersTest, CancelAndCloseStoreNoCodeButKeepTypedValues)
{
    const std::function<void(TSetParametersForm&)> closings[] = {
        [](TSetParametersForm& form) { form.Button2->click(); },
        [](TSetParametersForm& form) { form.close(); },
        [](TSetParametersForm& form) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(form.SynEdit1, &escape);
        },
        [](TSetParametersForm&) {},  // the interface returned without closing it
    };
    int value = 0;
    for (const auto& closeIt : closings) {
        const QString typed = QString::number(++value);
        item->Script = "kept";
        ui.OnDialog = [&](TSetParametersForm& form) {
            TypeValue(form, 1, typed);
            form.SynEdit1->setText("edited");
            closeIt(form);
        };
        EXPECT_EQ(ShowSetParameters(nullptr, item), mrCancel) << value;
        EXPECT_EQ(item->Script, "kept") << value;
        EXPECT_EQ(model.GetItem(1)->Value(), typed.toStdString()) << value;
        ExpectModelBackHome();
        parameters.Refresh();
        EXPECT_EQ(parameters.model()->index(1, 3).data().toString(), typed);
    }
}

TEST_F(SetParametersTest, AValueStillBeingTypedIsKeptOnEveryClosing)
{
    const std::function<void(TSetParametersForm&)> closings[] = {
        [](TSetParametersForm& form) { form.Button1->click(); },
        [](TSetParametersForm& form) { form.Button2->click(); },
        [](TSetParametersForm&) {},
    };
    int value = 0;
    for (const auto& closeIt : closings) {
        const QString typed = QStringLiteral("v%1").arg(++value);
        ui.OnDialog = [&](TSetParametersForm& form) {
            TRkGridView& grid = *form.RkGridView1;
            grid.edit(grid.model()->index(3, 3));
            ASSERT_TRUE(grid.IsEditing());
            grid.ColumnEditor(3)->setText(typed);  // no Enter yet
            closeIt(form);
        };
        ShowSetParameters(nullptr, item);
        EXPECT_EQ(model.GetItem(3)->Value(), typed.toStdString()) << value;
        ExpectModelBackHome();
    }
}

TEST_F(SetParametersTest, AModelWithoutGridViewGetsNoneBack)
{
    model.SetGridView(nullptr);
    ui.OnDialog = [](TSetParametersForm& form) { form.Button1->click(); };
    EXPECT_EQ(ShowSetParameters(nullptr, item), mrOk);
    EXPECT_EQ(model.GetGridView(), nullptr);
}

TEST_F(SetParametersTest, AProgramNeverOpenedGetsAMessageAndNoDialog)
{
    auto unopened = std::make_shared<TProcedureItem>("DEMO", "G", ptProcedure);
    EXPECT_EQ(ShowSetParameters(nullptr, unopened), mrCancel);
    EXPECT_EQ(ui.Dialogs, 0);
    ASSERT_EQ(ui.Messages.size(), 1);
    EXPECT_TRUE(ui.Messages[0].contains("DEMO.G")) << ui.Messages[0].toStdString();
    EXPECT_EQ(ShowSetParameters(nullptr, nullptr), mrCancel);
    EXPECT_THROW(TSetParametersForm(nullptr, unopened), std::invalid_argument);
}

TEST_F(SetParametersTest, TheModelGoingAwayWhileTheDialogIsOpenLeavesNothingDangling)
{
    auto other = std::make_shared<TProcedureItem>("DEMO", "H", ptProcedure);
    auto gone = std::make_unique<TParamModel>();
    auto data = ArgumentsDataSet({{"A", 1, "NUMBER", "IN"}});
    gone->LoadArguments(data, other);
    TSetParametersForm form(nullptr, other);
    EXPECT_EQ(form.RkGridView1->GridModel(), gone.get());
    gone.reset();
    EXPECT_EQ(form.RkGridView1->GridModel(), nullptr);
    form.RkGridView1->grab();
    form.reject();  // must not touch the freed model
    EXPECT_EQ(other->ProcedureParams, nullptr);
}

}  // namespace
