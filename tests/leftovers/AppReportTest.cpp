/*
 * Checks that AppReport keeps statuses in call order with repeats, that a built history is an
 * independent copy, and that clearing from another thread empties it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "leftovers/AppReport.h"

TEST(AppReport, HistoryInOrderAndCopiesStayPut) {
    AppReport report;
    report.clearStatusHistory();
    report.updateStatus("a");
    auto first = report.buildStatusHistory();
    report.updateStatus("b");
    report.updateStatus("b");
    EXPECT_EQ(first, std::vector<std::string>{"a"});
    EXPECT_EQ(report.buildStatusHistory(), (std::vector<std::string>{"a", "b", "b"}));

    std::thread other([&] { report.clearStatusHistory(); });
    other.join();
    EXPECT_TRUE(report.buildStatusHistory().empty());
}
