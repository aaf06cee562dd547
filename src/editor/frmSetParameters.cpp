// frmSetParameters: layout, the shared argument model's hand-over, and the
// generated call block.
#include "editor/frmSetParameters.h"

#include "catalog/DBObjects.h"
#include "catalog/DBOraclePLSQL.h"
#include "catalog/PLSQLParameter.h"
#include "views/ModalUi.h"
#include "views/RkGridView.h"

#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A group box whose one child fills it.
QGroupBox* GroupBoxWith(const char* name, const QString& caption, QWidget* child)
{
    auto* box = Named(new QGroupBox(caption), name);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(child);
    return box;
}

// Two panes, the first of a fixed starting size, the second taking what a
// resize of the dialog adds.
QSplitter* SplitterOf(const char* name, Qt::Orientation orientation, QWidget* first, int firstSize,
                      QWidget* second, int secondSize)
{
    auto* splitter = Named(new QSplitter(orientation), name);
    splitter->addWidget(first);
    splitter->addWidget(second);
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({firstSize, secondSize});
    return splitter;
}

// Courier New, else an installed font cut to its measure, else the
// system's fixed-pitch font.
QFont CodeFont()
{
    const QStringList families = QFontDatabase::families();
    for (const char* name : {"Courier New", "Liberation Mono", "Nimbus Mono PS", "Courier",
                             "DejaVu Sans Mono"}) {
        if (families.contains(QLatin1String(name)))
            return QFont(QLatin1String(name), 10);
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    return font;
}

}  // namespace

TSetParametersForm::TSetParametersForm(QWidget* owner, std::shared_ptr<TProcedureItem> item)
    : QDialog(owner)
    , ProcedureItem_(std::move(item))
{
    if (!ProcedureItem_)
        throw std::invalid_argument("Set Parameters: no program given");
    Model_ = ProcedureItem_->ProcedureParams;
    if (!Model_)
        throw std::invalid_argument("Set Parameters: " + ProcedureItem_->ProcedureFullName()
                                    + " has no argument model; open the program first");
    CreateComponents();
    FormCreate();
}

TSetParametersForm::~TSetParametersForm()
{
    ReleaseModel();
}

void TSetParametersForm::CreateComponents()
{
    setObjectName(QStringLiteral("SetParametersForm"));
    setWindowTitle(QStringLiteral("Set Parameters"));
    resize(654, 480);

    ListBox1 = Named(new QListWidget, "ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    GroupBox1 = GroupBoxWith("GroupBox1", QStringLiteral("Procedure"), ListBox1);

    RkGridView1 = Named(new TRkGridView, "RkGridView1");
    for (int column = 0; column < 4; ++column)
        RkGridView1->AddColumn(QString(), TRkColumnKind::Textual, 80);
    RkGridView1->horizontalHeader()->setFixedHeight(18);
    RkGridView1->verticalHeader()->setMinimumSectionSize(16);
    RkGridView1->verticalHeader()->setDefaultSectionSize(16);
    GroupBox2 = GroupBoxWith("GroupBox2", QStringLiteral("Arguments"), RkGridView1);

    Splitter2 = SplitterOf("Splitter2", Qt::Horizontal, GroupBox1, 185, GroupBox2, 654 - 185);

    Panel2 = Named(new QWidget, "Panel2");
    auto* panel2Layout = new QHBoxLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    panel2Layout->addWidget(Splitter2);

    SynEdit1 = Named(new QsciScintilla, "SynEdit1");
    SynEdit1->setUtf8(true);
    // The block's lines end in CR LF; new lines typed in it get the same.
    SynEdit1->setEolMode(QsciScintilla::EolWindows);
    SynEdit1->setFont(CodeFont());
    SynEdit1->setMarginWidth(1, 0);
    // A horizontal scroll bar only when a line is wider than the editor.
    SynEdit1->SendScintilla(QsciScintilla::SCI_SETSCROLLWIDTH, 1);
    SynEdit1->SendScintilla(QsciScintilla::SCI_SETSCROLLWIDTHTRACKING, true);
    GroupBox3 = GroupBoxWith("GroupBox3", QStringLiteral("Code"), SynEdit1);

    Splitter1 = SplitterOf("Splitter1", Qt::Vertical, Panel2, 145, GroupBox3, 480 - 145 - 35);

    Button3 = Named(new QPushButton(QStringLiteral("Rebuild Code")), "Button3");
    Button1 = Named(new QPushButton(QStringLiteral("Ok")), "Button1");
    Button2 = Named(new QPushButton(QStringLiteral("Cancel")), "Button2");
    // Enter belongs to the grid's cell editor and to the code: it must not
    // press a button behind the user's back.
    for (QPushButton* button : {Button3, Button1, Button2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    Panel1 = Named(new QWidget, "Panel1");
    Panel1->setFixedHeight(35);
    auto* panel1Layout = new QHBoxLayout(Panel1);
    panel1Layout->setContentsMargins(6, 0, 6, 0);
    panel1Layout->addWidget(Button3);
    panel1Layout->addStretch(1);
    panel1Layout->addWidget(Button1);
    panel1Layout->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(2);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(Panel1);

    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TSetParametersForm::FormCreate()
{
    SavedGridView_ = Model_->GetGridView();
    Model_->SetGridView(RkGridView1);
    RkGridView1->SetGridModel(Model_);
    RkGridView1->Refresh();

    auto* entry = new QListWidgetItem(QString::fromStdString(ProcedureItem_->ProcedureName));
    entry->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(ProcedureItem_.get())));
    ListBox1->addItem(entry);

    Button3Click();
}

void TSetParametersForm::Button3Click()
{
    SynEdit1->setText(QString::fromStdString(BuildCallBlock(*ProcedureItem_)));
}

void TSetParametersForm::Button1Click()
{
    // A value typed but not yet entered is kept, as a click elsewhere would.
    RkGridView1->CommitEdit();
    RkGridView1->SetGridModel(nullptr);
    ProcedureItem_->Script = SynEdit1->text().toStdString();
    ReleaseModel();
    accept();
}

void TSetParametersForm::done(int result)
{
    ReleaseModel();
    QDialog::done(result);
}

void TSetParametersForm::ReleaseModel()
{
    if (Released_)
        return;
    Released_ = true;
    RkGridView1->CommitEdit();
    RkGridView1->SetGridModel(nullptr);
    // A model that went away meanwhile has cleared the program's reference.
    if (ProcedureItem_->ProcedureParams == Model_)
        Model_->SetGridView(SavedGridView_);
}

int ShowSetParameters(QWidget* owner, const std::shared_ptr<TProcedureItem>& item)
{
    if (!item)
        return mrCancel;
    if (!item->ProcedureParams) {
        if (IModalUi* ui = ModalUi())
            ui->ShowMessage(QString::fromStdString(item->ProcedureFullName())
                            + QStringLiteral(": its arguments are not loaded yet. Open the "
                                             "program in an editor tab, then set its parameters."));
        return mrCancel;
    }
    IModalUi* ui = ModalUi();
    if (!ui)
        return mrCancel;
    TSetParametersForm dialog(owner, item);
    return ui->ExecDialog(dialog) == QDialog::Accepted ? mrOk : mrCancel;
}
