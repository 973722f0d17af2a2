// Time-stamped image names: one reading of the clock, and a number added instead of an earlier image replaced.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "image_saving/image_saving.h"
#include "tests/test_support.h"

namespace {

// The stamp as the two texts of one clock reading spell it.
std::string StampOf(const DateAndTime& now, bool withSeconds) {
    std::string stamp = now.date.substr(6, 4) + "-" + now.date.substr(0, 2) + "-" + now.date.substr(3, 2) + "-" +
                        now.time.substr(0, 2) + now.time.substr(3, 2);
    return withSeconds ? stamp + now.time.substr(6, 2) : stamp;
}

void Touch(const std::string& name) { std::ofstream(name + ".bmp") << "x"; }

TEST(StampedImageName, YearMonthDayHourMinuteThenANumberWhileTaken) {
    const ScratchFolder scratch("stamped");
    const std::string stem = (scratch / "Impacts").string();
    AfterStartUp([&] {
        // A minute may turn between two readings: then the whole round is taken again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const DateAndTime before = date_and_time_strings();
            const std::string plain = StampedImageName(stem, false);
            Touch(plain);
            const std::string second = StampedImageName(stem, false);
            Touch(second);
            const std::string third = StampedImageName(stem, false);
            const std::string stamp = StampOf(before, false);
            if (StampOf(date_and_time_strings(), false) != stamp) continue;
            EXPECT_EQ(plain, stem + stamp);
            EXPECT_EQ(second, stem + stamp + "-2");
            EXPECT_EQ(third, stem + stamp + "-3");
            return;
        }
        FAIL() << "the clock kept turning its minute";
    });
}

TEST(StampedImageName, WithSecondsAfterTheMinutes) {
    AfterStartUp([] {
        const std::string name = StampedImageName("Brannock", true);
        EXPECT_TRUE(std::regex_match(name, std::regex(R"(Brannock\d{4}-\d{2}-\d{2}-\d{6})"))) << name;
    });
}

}  // namespace
