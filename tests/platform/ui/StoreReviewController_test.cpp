/*
 * Checks that StoreReviewController records the manual clock's time for each review request while
 * the prompt is available, and drops requests while it is not. reset restores availability and
 * empties the list. The fixture calls reset before and after each test because this state is
 * static and shared between tests.
 */
#include "platform/ui/StoreReviewController.hpp"

#include <gtest/gtest.h>

#include "ManualClockFixture.hpp"

namespace kavri::platform {
namespace {

class StoreReviewControllerTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        StoreReviewController::reset();
    }
    void TearDown() override {
        StoreReviewController::reset();
        ManualClockTest::TearDown();
    }
};

TEST_F(StoreReviewControllerTest, RecordsEachRequestAtItsTimeWhereThePromptIsAvailable) {
    const auto start = clock->now();
    StoreReviewController::requestReview();
    advanceSeconds(2.5);
    StoreReviewController::requestReview();
    ASSERT_EQ(StoreReviewController::requests().size(), 2u);
    EXPECT_EQ(StoreReviewController::requests()[0], start);
    // 2.5 seconds later, as set by advanceSeconds on the manual clock.
    EXPECT_EQ(StoreReviewController::requests()[1], start + seconds(2.5));

    // A system without the prompt: the request goes nowhere.
    StoreReviewController::setAvailable(false);
    StoreReviewController::requestReview();
    EXPECT_EQ(StoreReviewController::requests().size(), 2u);

    StoreReviewController::reset();
    EXPECT_TRUE(StoreReviewController::isAvailable());
    EXPECT_TRUE(StoreReviewController::requests().empty());
}

}  // namespace
}  // namespace kavri::platform
