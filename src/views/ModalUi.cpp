// ModalUi: the installed modal interface, wired into the data-access layer.
#include "views/ModalUi.h"

#include "db/OraError.h"

#include <atomic>

IModalUi::~IModalUi() = default;

QString IModalUi::AskSaveFile(const QString&, const QString&, const QString&)
{
    return {};
}

QString IModalUi::AskOpenFile(const QString&, const QString&)
{
    return {};
}

bool IModalUi::Confirm(const QString&)
{
    return false;
}

int IModalUi::Choose(const QString&, const QStringList&)
{
    return -1;
}

namespace {
std::atomic<IModalUi*> installed{nullptr};
}

IModalUi* ModalUi()
{
    return installed.load();
}

void SetModalUi(IModalUi* ui)
{
    installed = ui;
    db::SetDefaultConnectPrompt(ui);
    if (!ui) {
        db::SetErrorDisplay({});
        return;
    }
    db::SetErrorDisplay([](const std::exception& error) {
        if (IModalUi* current = ModalUi())
            current->ShowError(QString::fromUtf8(error.what()));
    });
}
