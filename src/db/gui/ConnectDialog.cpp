// ConnectDialog: layout of the connect dialog and its Connect button.
#include "db/gui/ConnectDialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <thread>

TConnectDialog::TConnectDialog(TConnectDialogModel& model, QWidget* parent)
    : QDialog(parent), model_(model)
{
    setObjectName("ConnectForm");
    setWindowTitle("Connect");
    setModal(true);

    edUsername_ = new QLineEdit(QString::fromStdString(model.Username), this);
    edUsername_->setObjectName("edUsername");
    edPassword_ = new QLineEdit(QString::fromStdString(model.Password), this);
    edPassword_->setObjectName("edPassword");
    edPassword_->setEchoMode(QLineEdit::Password);
    edServer_ = new QComboBox(this);
    edServer_->setObjectName("edServer");
    edServer_->setEditable(true);
    for (const auto& s : model.Servers())
        edServer_->addItem(QString::fromStdString(s));
    edServer_->setCurrentText(QString::fromStdString(model.Server));

    lbError_ = new QLabel(this);
    lbError_->setObjectName("lbError");
    lbError_->setWordWrap(true);
    lbError_->setStyleSheet("color: #c00000");
    lbError_->hide();

    btConnect_ = new QPushButton("Connect", this);
    btConnect_->setObjectName("btConnect");
    btConnect_->setDefault(true);
    btCancel_ = new QPushButton("Cancel", this);
    btCancel_->setObjectName("btCancel");

    auto* form = new QFormLayout;
    form->addRow("User Name", edUsername_);
    form->addRow("Password", edPassword_);
    form->addRow("Server", edServer_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btConnect_);
    buttons->addWidget(btCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lbError_);
    layout->addLayout(buttons);

    connect(btConnect_, &QPushButton::clicked, this, &TConnectDialog::connectClicked);
    connect(btCancel_, &QPushButton::clicked, this, &QDialog::reject);

    if (model.FocusOnPassword())
        edPassword_->setFocus();
    else
        edUsername_->setFocus();
}

void TConnectDialog::connectClicked()
{
    model_.Username = edUsername_->text().toStdString();
    QByteArray password = edPassword_->text().toUtf8();
    model_.Password.assign(password.constData(), static_cast<size_t>(password.size()));
    password.fill('\0');
    model_.Server = edServer_->currentText().trimmed().toStdString();
    // Logging on may wait on the network: it runs on a thread of its own
    // while the dialog keeps painting, its buttons and fields disabled.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    TConnectDialogModel::Outcome outcome = TConnectDialogModel::Outcome::Retry;
    QEventLoop loop;
    std::thread logon([&] {
        outcome = model_.Submit();
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    logon.join();
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    switch (outcome) {
    case TConnectDialogModel::Outcome::Connected:
        edPassword_->clear();   // the session holds it; a failed attempt keeps it to retype over
        accept();
        break;
    case TConnectDialogModel::Outcome::GaveUp:
        edPassword_->clear();
        reject();
        break;
    case TConnectDialogModel::Outcome::Retry:
        lbError_->setText(QString::fromStdString(model_.LastError()));
        lbError_->show();
        edPassword_->setFocus();
        edPassword_->selectAll();
        break;
    }
}

bool TQtConnectPrompt::Execute(TConnectDialogModel& model)
{
    TConnectDialog dialog(model, parent_);
    dialog.adjustSize();
    // Centred on the screen, not over the owner window.
    QScreen* screen = parent_ ? parent_->screen() : QGuiApplication::primaryScreen();
    if (screen)
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    return dialog.exec() == QDialog::Accepted;
}
