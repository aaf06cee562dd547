// test_error_catalogue.cpp - SQLERRM(n) knows every error the server raises.
//
// The message catalogue is kept by hand beside the code that raises the
// errors, so a new error is easily raised without its catalogue entry; this
// reads the server's sources for the numbers they raise and asks SQLERRM for
// each one.
#include "sandbox/plsql/error_messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::set<int> errorNumbersRaisedUnder(const std::filesystem::path& dir)
{
    // OraError::make(942, ...), OraError(1422, ...) and texts written out
    // whole ("ORA-04088: ...").
    static const std::regex raised(R"(OraError(?:::make)?\(\s*(\d+)\s*,|"ORA-(\d{5}))");
    std::set<int> numbers;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator m(s.begin(), s.end(), raised), end; m != end; ++m)
            numbers.insert(std::stoi((*m)[1].matched ? (*m)[1].str() : (*m)[2].str()));
    }
    return numbers;
}

TEST(ErrorCatalogue, SqlerrmKnowsEveryErrorTheServerRaises)
{
    const auto numbers = errorNumbersRaisedUnder(std::filesystem::path(TARNEL_SOURCE_DIR) / "src" / "sandbox");
    ASSERT_GT(numbers.size(), 50u) << "the scan found too few errors to be reading the server's sources";
    std::string missing;
    for (int n : numbers) {
        if (n >= 20000 && n <= 20999)   // RAISE_APPLICATION_ERROR's range: the text is the caller's
            continue;
        if (sandbox::plsql::sqlerrmText(-n).find("not found;") != std::string::npos)
            missing += " " + std::to_string(n);
    }
    EXPECT_EQ(missing, "") << "errors raised without a message for SQLERRM";
}

} // namespace
