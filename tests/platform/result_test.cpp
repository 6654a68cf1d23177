/*
 * Tests Status and Result. A Status is either ok, a failure carrying a message to show, or a
 * failure marked already shown with an empty message. Its bool conversion matches ok(). In builds
 * without NDEBUG, reading the value of a failed Result aborts with a message containing "failed
 * Result".
 */
#include "platform/result.h"

#include <gtest/gtest.h>

TEST(Status, TellsAFailureToShowFromOneAlreadyShown)
{
    struct Case {
        const char* name;
        Status status;
        bool ok, needsShowing;
        const char* message;
    };
    const Case cases[] = {
        {.name = "success", .status = Status(), .ok = true, .needsShowing = false, .message = ""},
        {.name = "failure",
         .status = Failure("imagelib.dat: Count is -1"),
         .ok = false,
         .needsShowing = true,
         .message = "imagelib.dat: Count is -1"},
        {.name = "already shown", .status = Status::alreadyShown(), .ok = false, .needsShowing = false, .message = ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status.ok(), c.ok);
        // The bool conversion must agree with ok() in all three cases, including an already-shown
        // failure that needs no showing.
        EXPECT_EQ(bool(c.status), c.ok);
        EXPECT_EQ(c.status.needsShowing(), c.needsShowing);
        EXPECT_EQ(c.status.error(), QString::fromUtf8(c.message));
    }
}

#ifndef NDEBUG
// Built only when NDEBUG is unset. Both value() and operator* must abort on a failure.
TEST(ResultDeathTest, ReadingTheValueOfAFailureIsABug)
{
    const Result<int> failed = Result<int>::failure("no number");
    EXPECT_DEATH((void)failed.value(), "failed Result");
    EXPECT_DEATH((void)*failed, "failed Result");
}
#endif
