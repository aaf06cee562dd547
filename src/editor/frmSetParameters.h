// frmSetParameters: the Set Parameters dialog. The user types argument
// values into the program's own argument model (shared with the editor
// frame's Parameters grid) and edits the anonymous block that Run executes;
// Ok stores that block as the program's Script.
#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

class QGroupBox;
class QListWidget;
class QPushButton;
class QSplitter;
class QsciScintilla;
class TParamModel;
class TProcedureItem;
class TRkGridView;

// The dialog's modal results as the main window reports them.
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

class TSetParametersForm : public QDialog {
    Q_OBJECT
public:
    // Attaches the program's argument model to the dialog's grid for as long
    // as the dialog lives. Throws std::invalid_argument when there is no
    // program or it has no argument model (it was never opened in a tab).
    TSetParametersForm(QWidget* owner, std::shared_ptr<TProcedureItem> item);
    // Gives the model back its grid view if the dialog was never closed.
    ~TSetParametersForm() override;

    const std::shared_ptr<TProcedureItem>& ProcedureItem() const { return ProcedureItem_; }
    // The grid view the model was attached to when the dialog opened.
    TRkGridView* SavedGridView() const { return SavedGridView_; }

    // Ok, then Cancel or any other close: both give the model back.
    void done(int result) override;

    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QSplitter* Splitter2 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    TRkGridView* RkGridView1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QsciScintilla* SynEdit1 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    void CreateComponents();
    void FormCreate();
    void Button3Click();
    void Button1Click();
    // Detaches the dialog's grid and hands the model back SavedGridView;
    // once only, and only while the program still has this model.
    void ReleaseModel();

    std::shared_ptr<TProcedureItem> ProcedureItem_;
    TParamModel* Model_ = nullptr;  // the program's, not owned
    QPointer<TRkGridView> SavedGridView_;
    bool Released_ = false;
};

// Shows the dialog for a program through the modal interface and returns
// mrOk or mrCancel. A program without an argument model gets a message
// instead of the dialog, and mrCancel.
int ShowSetParameters(QWidget* owner, const std::shared_ptr<TProcedureItem>& item);
