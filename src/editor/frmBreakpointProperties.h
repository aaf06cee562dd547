// frmBreakpointProperties: the dialog of one breakpoint: whether it is
// enabled, the condition under which the program stops there, and the pass
// from which on it stops (hit count). Shown through the modal interface.
//
// UI thread only.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TSampleDebugger;

class TBreakpointPropertiesForm : public QDialog {
    Q_OBJECT
public:
    TBreakpointPropertiesForm(QWidget* owner, int line);

    QCheckBox* EnabledBox = nullptr;
    QLineEdit* ConditionEdit = nullptr;
    QSpinBox* HitCountEdit = nullptr;   // 0: every pass
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // Ok is taken only with a condition that parses (a box says what is wrong).
    void accept() override;
};

// Shows the dialog for the breakpoint on `line` and applies what was
// entered; false when there is none, no modal interface, or it was cancelled.
bool EditBreakpointProperties(QWidget* owner, TSampleDebugger& debugger, int line);
