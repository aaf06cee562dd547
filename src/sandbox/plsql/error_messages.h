// error_messages.h - Oracle's message texts by error number, as SQLERRM(n) reports them.
#pragma once

#include <string>

namespace sandbox::plsql {

// SQLERRM(code): the text Oracle gives for an error number with its
// substitution arguments left empty ("ORA-00904: : invalid identifier").
// 0 and +100 give ORA-0000 and ORA-01403, other positive numbers
// "-n: non-ORACLE exception", numbers without a message "ORA-n: Message n not
// found;  product=RDBMS; facility=ORA".
std::string sqlerrmText(long long code);

} // namespace sandbox::plsql
