// OraCommand: bind discovery and execution with write-back.
#include "db/OraCommand.h"

#include "db/OraError.h"
#include "db/OraSession.h"
#include "db/SqlLexer.h"

#include <stdexcept>

TOraCommand::TOraCommand(TOraSession* session) : session_(session)
{
    sql_.SetOnChange([this] { bindsStale_ = true; });
}

TOraCommandParams& TOraCommand::Params()
{
    if (bindsStale_ && !params_.Declared())
        rereadBinds();
    bindsStale_ = false;
    return params_;
}

void TOraCommand::rereadBinds()
{
    TOraCommandParams fresh;
    for (const auto& name : db::FindBindNames(sql_.Text())) {
        TOraParam& p = static_cast<TOraParams&>(fresh).Add(name, TParamDirection::InOut, TOraDataType::String);
        if (const TOraParam* old = params_.FindParam(name)) {
            p = *old;
        }
    }
    params_ = std::move(fresh);
}

std::string TOraCommand::collectBinds(std::vector<db::DriverBind>& binds, std::vector<TOraParam*>& sent)
{
    if (!session_)
        throw std::logic_error("statement has no session");
    std::string text = sql_.Text();
    auto& params = Params();
    for (const auto& name : db::FindBindNames(text)) {
        TOraParam* p = params.FindParam(name);
        if (!p)
            continue;   // the session reports the variable as not bound
        // A date in a string variable goes as a DATE: where the statement
        // wants text the server converts it as it would the text, and where it
        // wants a date its century and time are kept.
        TOraDataType type = p->DataType();
        if (type == TOraDataType::String && p->Direction() == TParamDirection::In &&
            p->Value().kind() == db::OraValue::Kind::Date)
            type = TOraDataType::Date;
        binds.push_back({p->Name(), type, p->Direction(), p->Size(), p->Value()});
        sent.push_back(p);
    }
    return text;
}

void TOraCommand::writeBack(const std::vector<db::DriverBind>& binds, const std::vector<TOraParam*>& sent)
{
    for (size_t i = 0; i < binds.size(); ++i)
        if (binds[i].direction != TParamDirection::In)
            sent[i]->SetValue(binds[i].value);
}

db::DriverResult TOraCommand::run(const std::function<void(db::DriverResult&)>& whileLocked)
{
    std::vector<db::DriverBind> binds;
    std::vector<TOraParam*> sent;
    std::string text = collectBinds(binds, sent);
    db::DriverResult result = session_->Execute(text, binds, whileLocked);
    writeBack(binds, sent);
    return result;
}

db::CursorLease TOraCommand::runLeased()
{
    std::vector<db::DriverBind> binds;
    std::vector<TOraParam*> sent;
    std::string text = collectBinds(binds, sent);
    db::CursorLease lease = session_->OpenCursor(text, binds);
    writeBack(binds, sent);
    return lease;
}
