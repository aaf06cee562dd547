// BusyWait: many short waits in a row (the helper often finishes before the
// waiting thread enters its event loop), errors and synchronized work.
#include "views/BusyWait.h"

#include "views/GuiTestApp.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(BusyWait, ManyShortWaitsEachReturnAfterTheirWorkAndRethrowItsError)
{
    GuiTestApp();
    TBusyWait wait;
    int done = 0;
    for (int i = 0; i < 3000; ++i)
        wait.Run(QStringLiteral("work"), [&] { ++done; });
    EXPECT_EQ(done, 3000);
    EXPECT_FALSE(wait.Busy());
    EXPECT_THROW(wait.Run(QStringLiteral("fails"), [] { throw std::runtime_error("no"); }), std::runtime_error);
    // Work handed back to the waiting thread runs while it waits.
    int synchronized = 0;
    wait.Run(QStringLiteral("sync"), [&] { wait.Synchronize([&] { ++synchronized; }); });
    EXPECT_EQ(synchronized, 1);
}

} // namespace
