// ProgramCall: how a stored program is called, shared by the Run command and
// the debug run's worker: the call text, one bind variable per argument row,
// the values of the rows that take one, and the read-back of the rows that
// return one.
//
// Thread use: any thread. The argument rows lock their Value/IsNull, so the
// worker may read and write them while the UI thread shows them.
#pragma once

#include <stdexcept>
#include <string>

class TOraSQL;
class TParamObject;
class TProcedureItem;

// A value that cannot be bound as its argument's kind ("abc" for a NUMBER,
// "2.5" for an INTEGER). Raised before anything is executed.
class ECallValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "파라미터 중에 Null이 있습니다.": an argument that takes a value has none.
extern const char* const NullArgumentMessage;
// "완료": a program other than a function ran to its end.
extern const char* const DoneMessage;
// "실행오류": the debug run's worker failed.
extern const char* const ExecutionErrorMessage;

// Rows of the program's argument model; 0 without a model.
int ArgumentRowCount(const TProcedureItem& item);

// A function with exactly one row (its result) or a procedure without rows
// is called directly; anything else runs its stored call block.
bool UsesDirectCall(const TProcedureItem& item);

// "begin [:ret := ]OWNER.NAME; end;" for a direct call, else Script as it
// stands (untrimmed).
std::string CallText(const TProcedureItem& item);

// Script without blanks and control characters is empty: the Set Parameters
// dialog has to make one first.
bool ScriptIsBlank(const TProcedureItem& item);

// "ret" for the result row, else the argument's name.
std::string CallVariableName(const TParamObject& row);

// False at the first row that takes a value and has none.
bool CheckArgumentValues(const TProcedureItem& item);

// Throws ECallValueError, naming the argument, for the first row that takes a
// value whose text does not convert to its kind. Empty text is 0.
void ValidateArgumentValues(const TProcedureItem& item);

// Sets the call text, declares one variable per row (Out for rows that
// return a value, In otherwise; INTEGER as a 32-bit integer, NUMBER as an
// Oracle NUMBER, everything else as text), then assigns the values of the
// rows that take one. Throws ECallValueError before anything is sent.
void PrepareCall(TOraSQL& statement, const TProcedureItem& item);

// After a successful call: stores every returned value (the result row and
// the OUT arguments) into its row, which then has a value. Returns the
// function's result text; empty for other programs.
std::string ReadBackCall(TOraSQL& statement, const TProcedureItem& item);

// "완료 / 결과 : " + result for a function, else "완료".
std::string CompletionMessage(const TProcedureItem& item, const std::string& result);
