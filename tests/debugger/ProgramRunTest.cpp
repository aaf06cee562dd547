// Tests of the Run command on the demo schema: the statement sent, the values
// read back into the argument rows, the messages, and the runs refused
// before anything is sent.
#include "ScriptedRunHost.h"
#include "SandboxProgram.h"

#include "catalog/DBOraclePLSQL.h"
#include "debugger/ProgramCall.h"
#include "debugger/ProgramRun.h"

#include <gtest/gtest.h>

namespace {

using testrun::Program;
using testrun::Recorder;

class ProgramRunTest : public ::testing::Test {
protected:
    ProgramRunTest() { testrun::Connect(dm); }

    // What the dialog's Ok stores: the generated block.
    void AnswerDialogWithTheBlock()
    {
        host.onSetParameters = [](const std::shared_ptr<TProcedureItem>& item) { item->Script = BuildCallBlock(*item); };
    }

    std::string Query(const std::string& sql)
    {
        TOraSQL q(&dm.OraSession);
        q.SQL().SetText("begin " + sql + " end;");
        q.Params().Add("out", TParamDirection::Out, TOraDataType::String, 4000);
        q.Execute();
        return q.ParamByName("out").AsString();
    }

    testrun::Watchdog watchdog;
    TDataModule1 dm;
    ScriptedRunHost host;
};

TEST_F(ProgramRunTest, FunctionWithoutArgumentsRunsTheDirectCall)
{
    Program p(dm, "BONUS_RATE", ptFunction);
    Recorder sent(dm);
    RunProgram(dm, host, p.item);

    const auto all = sent.All();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].session, "OraSession");
    EXPECT_EQ(all[0].text, "begin :ret := DEMO.BONUS_RATE; end;");
    ASSERT_EQ(all[0].binds.size(), 1u);
    EXPECT_EQ(all[0].binds[0].name, "ret");
    EXPECT_EQ(all[0].binds[0].direction, TParamDirection::Out);
    EXPECT_EQ(all[0].binds[0].type, TOraDataType::Number);

    EXPECT_EQ(host.messages, std::vector<std::string>{"완료 / 결과 : 0.05"});
    EXPECT_EQ(p.Row("ret").Value(), "0.05");
    EXPECT_FALSE(p.Row("ret").IsNull());
    EXPECT_EQ(p.params.GetCellText(3, 0), "0.05");
    EXPECT_EQ(host.parameterGridRefreshes, 1);
    EXPECT_EQ(host.setParametersShown, 0);
    EXPECT_EQ(host.waits, std::vector<std::string>{"Running DEMO.BONUS_RATE..."});
}

TEST_F(ProgramRunTest, ProcedureWithoutArgumentsRunsWithoutVariables)
{
    Program p(dm, "PRINT_DEPARTMENTS", ptProcedure);
    Recorder sent(dm);
    RunProgram(dm, host, p.item);
    const auto all = sent.All();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].text, "begin DEMO.PRINT_DEPARTMENTS; end;");
    EXPECT_TRUE(all[0].binds.empty());
    EXPECT_EQ(host.messages, std::vector<std::string>{"완료"});
}

TEST_F(ProgramRunTest, ProcedureWithArgumentsOpensTheDialogAndReadsOutValuesBack)
{
    Program p(dm, "DEPT_SUMMARY", ptProcedure);
    p.SetValues({{"P_DEPTNO", "30"}, {"P_COUNT", "99"}});
    AnswerDialogWithTheBlock();
    Recorder sent(dm);
    RunProgram(dm, host, p.item);

    EXPECT_EQ(host.setParametersShown, 1);
    const auto all = sent.All();
    ASSERT_EQ(all.size(), 1u);
    TOraStrings block;
    block.SetText(BuildCallBlock(*p.item));
    EXPECT_EQ(all[0].text, block.Text());
    EXPECT_EQ(all[0].Bind("P_DEPTNO"), "30");
    EXPECT_EQ(all[0].Bind("P_COUNT"), "NULL");   // typed into an OUT row: not sent
    EXPECT_EQ(p.Row("P_COUNT").Value(), "6");
    EXPECT_EQ(p.Row("P_TOP_EARNER").Value(), "BLAKE");
    EXPECT_EQ(p.Row("P_DEPTNO").Value(), "30");
    EXPECT_EQ(host.messages, std::vector<std::string>{"완료"});
    EXPECT_EQ(host.parameterGridRefreshes, 1);

    // The stored block is used from now on: no dialog the second time.
    RunProgram(dm, host, p.item);
    EXPECT_EQ(host.setParametersShown, 1);
}

TEST_F(ProgramRunTest, InOutArgumentIsSentAndKeptAsTypedWithItsFraction)
{
    Program p(dm, "TRANSFER_FUNDS", ptProcedure);
    p.SetValues({{"P_FROM", "1001"}, {"P_TO", "1002"}, {"P_AMOUNT", "10.456"}});
    const std::string before = Query("select to_char(balance) into :out from accounts where account_id = 1002;");
    p.item->Script = BuildCallBlock(*p.item);
    Recorder sent(dm);
    RunProgram(dm, host, p.item);
    ASSERT_EQ(sent.All().size(), 1u);
    EXPECT_EQ(sent.All()[0].Bind("P_AMOUNT"), "10.456");
    EXPECT_EQ(p.Row("P_AMOUNT").Value(), "10.456");   // IN/OUT: not read back
    // The procedure rounds the amount to cents: 10.46 arrived, not 10.
    EXPECT_EQ(Query("select to_char(balance - " + before + ") into :out from accounts where account_id = 1002;"),
              "10.46");
}

TEST_F(ProgramRunTest, NumberArgumentsAndResultsKeepTheirFractions)
{
    testrun::CreatePrograms("CREATE OR REPLACE FUNCTION half_of(p IN NUMBER) RETURN NUMBER IS\n"
                            "BEGIN\n  RETURN p / 2;\nEND;\n/\n");
    Program p(dm, "HALF_OF", ptFunction);
    p.SetValues({{"P", "7.5"}});
    p.item->Script = BuildCallBlock(*p.item);
    RunProgram(dm, host, p.item);
    EXPECT_EQ(host.messages, std::vector<std::string>{"완료 / 결과 : 3.75"});
    EXPECT_EQ(p.Row("ret").Value(), "3.75");
}

TEST_F(ProgramRunTest, NullResultShowsAsTheEmptyText)
{
    Program p(dm, "GET_GRADE", ptFunction);
    p.SetValues({{"P_SAL", "99999"}});
    p.item->Script = BuildCallBlock(*p.item);
    RunProgram(dm, host, p.item);
    EXPECT_EQ(host.messages, std::vector<std::string>{"완료 / 결과 : "});
    EXPECT_EQ(p.Row("ret").Value(), "");
    EXPECT_FALSE(p.Row("ret").IsNull());
    EXPECT_EQ(p.params.GetCellText(3, 0), "");
}

TEST_F(ProgramRunTest, RunsRefusedBeforeAnythingIsSent)
{
    Program p(dm, "DEPT_SUMMARY", ptProcedure);
    Recorder sent(dm);

    // Cancel in the dialog: nothing runs, nothing is shown.
    host.setParametersResult = 2;
    RunProgram(dm, host, p.item);
    EXPECT_EQ(host.setParametersShown, 1);
    EXPECT_TRUE(host.messages.empty());

    // An argument still Null.
    p.item->Script = BuildCallBlock(*p.item);
    RunProgram(dm, host, p.item);
    EXPECT_EQ(host.messages, std::vector<std::string>{"파라미터 중에 Null이 있습니다."});
    EXPECT_EQ(host.setParametersShown, 1);

    // A value that is no number: the error names the argument.
    p.SetValues({{"P_DEPTNO", "thirty"}});
    try {
        RunProgram(dm, host, p.item);
        ADD_FAILURE() << "a non-numeric NUMBER value was run";
    } catch (const ECallValueError& e) {
        EXPECT_NE(std::string(e.what()).find("P_DEPTNO"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(sent.All().empty());
    EXPECT_TRUE(host.waits.empty());
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(p.Row("P_COUNT").IsNull());
}

TEST_F(ProgramRunTest, ServerErrorPropagatesWithoutAMessage)
{
    Program p(dm, "RAISE_SALARY", ptProcedure);
    p.SetValues({{"P_EMPNO", "7839"}, {"P_PERCENT", "60"}});
    p.item->Script = BuildCallBlock(*p.item);
    try {
        RunProgram(dm, host, p.item);
        ADD_FAILURE() << "the server error was swallowed";
    } catch (const EOraError& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-20002"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(p.Row("P_NEW_SAL").IsNull());
    EXPECT_FALSE(host.busy);
}

} // namespace
