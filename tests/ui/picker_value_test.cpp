#include "picker_value.h"

#include <gtest/gtest.h>

namespace rodozez {
namespace {

// The stored Date and Time of the two pickers: 2001-05-14 22:37:23.745 and 22:37:34.570.
constexpr TDateTime kStart = 37025.9426359375;
constexpr TDateTime kEnd = 37025.9427612268;

struct SplitCase {
    TDateTime value;
    TDateTime day;
    TDateTime time;
};
// clang-format off
constexpr SplitCase kSplits[] = {
    {0.0,      0.0,  0.0},
    {37025.25, 37025.0, 0.25},
    {-1.25,    -1.0, 0.25},   // 1899-12-29 06:00: the time is carried as a negative fraction
    {-0.75,    0.0,  0.75},   // truncation toward zero: day part -0, which joins as day 0
    {-700000.5, -700000.0, 0.5},
};
// clang-format on

TEST(PickerValue, SplitsTowardZeroAndJoinsBack) {
    for (const auto& c : kSplits) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DayPart(c.value), c.day);
        EXPECT_EQ(TimeOfDay(c.value), c.time);
    }
    EXPECT_EQ(JoinDayAndTime(37025.0, 0.25), 37025.25);
    EXPECT_EQ(JoinDayAndTime(-1.0, 0.25), -1.25);
    EXPECT_EQ(JoinDayAndTime(-0.0, 0.75), 0.75);
    EXPECT_EQ(JoinDayAndTime(DayPart(kStart), TimeOfDay(kStart)), kStart);
    EXPECT_EQ(JoinDayAndTime(DayPart(-kStart), TimeOfDay(-kStart)), -kStart);
}

TEST(PickerValue, LoadsTheStoredValueWhateverTheMomentOfCreation) {
    // Date first, then Time, from the moment of creation: that moment leaves no trace.
    for (TDateTime now : {46000.999999, 46000.0, 37025.1, 37025.95, -5.5, 0.0}) {
        SCOPED_TRACE(now);
        PickerValue start(now);
        start.SetDate(kStart);
        start.SetTime(kStart);
        EXPECT_EQ(start.Value(), 37025.9426359375);
        PickerValue end(now);
        end.SetDate(kEnd);
        end.SetTime(kEnd);
        EXPECT_EQ(end.Value(), 37025.9427612268);
    }
}

TEST(PickerValue, SetDateKeepsTheTimeOfDay) {
    PickerValue value(kStart);
    value.SetDate(37043.0); // 2001-06-01
    EXPECT_EQ(value.Value(), 37043.9426359375);
    value.SetDate(37043.99); // only the day of the new value counts
    EXPECT_EQ(value.Value(), 37043.9426359375);
    value.SetDate(-3.0); // before day 0 the time is carried negative
    EXPECT_EQ(value.Value(), -3.0 - TimeOfDay(kStart));
    value.SetDate(37025.0);
    EXPECT_EQ(value.Value(), kStart);
}

TEST(PickerValue, SetTimeKeepsTheDay) {
    PickerValue value(37025.25);
    value.SetTime(1.5);
    EXPECT_EQ(value.Value(), 37025.5);
    value.SetTime(-8.75); // the time of day of a negative value is its fraction's size
    EXPECT_EQ(value.Value(), 37025.75);
    PickerValue early(-2.25);
    early.SetTime(0.5);
    EXPECT_EQ(early.Value(), -2.5);
    early.SetTime(10.5); // the same time of day: nothing changes
    EXPECT_EQ(early.Value(), -2.5);
}

TEST(PickerValue, CalendarWithoutAPickLeavesTheValueExactly) {
    for (TDateTime start : {kStart, kEnd, -1.25, 0.0, 2958465.99999999}) {
        SCOPED_TRACE(start);
        PickerValue value(start);
        value.CalendarOpened();
        value.CalendarClosed();
        EXPECT_EQ(value.Value(), start);
    }
}

TEST(PickerValue, CalendarNotesTheValueItOpensWith) {
    // The note is taken when the calendar opens, not when the value was made: a date set
    // before opening survives closing without a pick.
    PickerValue value(kStart);
    value.SetDate(37043.0); // 2001-06-01
    value.CalendarOpened();
    value.CalendarClosed();
    EXPECT_EQ(value.Value(), 37043.9426359375);
    value.SetDate(-3.0);
    value.CalendarOpened();
    value.CalendarClosed();
    EXPECT_EQ(value.Value(), -3.0 - TimeOfDay(kStart));
}

TEST(PickerValue, CalendarPickIsTakenWhole) {
    PickerValue value(kStart);
    value.CalendarOpened();
    value.CalendarPicked(37030.5);
    value.CalendarPicked(37031.0 + TimeOfDay(kStart)); // a second pick replaces the first
    value.CalendarClosed();
    EXPECT_EQ(value.Value(), 37031.0 + TimeOfDay(kStart));
}

} // namespace
} // namespace rodozez
