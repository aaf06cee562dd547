// frmBreakpointProperties: the breakpoint dialog's layout, check and use.
#include "editor/frmBreakpointProperties.h"

#include "catalog/TextRules.h"
#include "debugger/ClientExpression.h"
#include "debugger/uTarnelDebugger.h"
#include "views/ModalUi.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TBreakpointPropertiesForm::TBreakpointPropertiesForm(QWidget* owner, int line) : QDialog(owner)
{
    setObjectName("frmBreakpointProperties");
    setWindowTitle(QStringLiteral("Breakpoint at line %1").arg(line));
    EnabledBox = new QCheckBox(QStringLiteral("Enabled"), this);
    EnabledBox->setObjectName("EnabledBox");
    ConditionEdit = new QLineEdit(this);
    ConditionEdit->setObjectName("ConditionEdit");
    ConditionEdit->setPlaceholderText(QStringLiteral("e.g. i = 3 AND v_total > 1000 (empty: always)"));
    ConditionEdit->setMinimumWidth(320);
    HitCountEdit = new QSpinBox(this);
    HitCountEdit->setObjectName("HitCountEdit");
    HitCountEdit->setRange(0, 1000000);
    HitCountEdit->setSpecialValueText(QStringLiteral("every pass"));

    auto* form = new QFormLayout;
    form->addRow(EnabledBox);
    form->addRow(QStringLiteral("Condition:"), ConditionEdit);
    form->addRow(QStringLiteral("Stop from pass:"), HitCountEdit);
    auto* buttons = new QDialogButtonBox(this);
    OkButton = buttons->addButton(QDialogButtonBox::Ok);
    OkButton->setObjectName("OkButton");
    CancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    CancelButton->setObjectName("CancelButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TBreakpointPropertiesForm::accept()
{
    const std::string condition(TrimBlanks(ConditionEdit->text().toStdString()));
    if (!condition.empty()) {
        if (const std::string error = CheckExpression(condition); !error.empty()) {
            if (IModalUi* ui = ModalUi())
                ui->ShowMessage(QStringLiteral("The condition is not an expression: %1")
                                    .arg(QString::fromStdString(error)));
            return;
        }
    }
    QDialog::accept();
}

bool EditBreakpointProperties(QWidget* owner, TSampleDebugger& debugger, int line)
{
    const TBreakPointObject* breakpoint = debugger.Breakpoints().Find(line);
    IModalUi* ui = ModalUi();
    if (!breakpoint || !ui)
        return false;
    TBreakpointPropertiesForm dialog(owner, line);
    dialog.EnabledBox->setChecked(breakpoint->Enabled);
    dialog.ConditionEdit->setText(QString::fromStdString(breakpoint->Condition));
    dialog.HitCountEdit->setValue(breakpoint->HitCount);
    if (ui->ExecDialog(dialog) != QDialog::Accepted)
        return false;
    debugger.SetBreakpointRule(line, std::string(TrimBlanks(dialog.ConditionEdit->text().toStdString())),
                               dialog.HitCountEdit->value());
    debugger.SetBreakpointEnabled(line, dialog.EnabledBox->isChecked());
    return true;
}
