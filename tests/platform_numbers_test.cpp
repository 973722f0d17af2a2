// Number texts, ties-to-even rounding, checked subscripts, the square root and the random generator.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "platform/backends.h"
#include "platform/platform.h"

namespace {

// Every test starts from a freshly reset platform whose error boxes are
// answered Yes and recorded.
class PlatformNumbers : public ::testing::Test {
protected:
    // platform_reset runs before every test, so generator state, the window and the recorded boxes
    // left by one test never reach the next; the generator tests depend on starting from the reset
    // state.
    void SetUp() override { platform_reset(headless_hooks(script)); }
    // Tests read error_boxes after calls that raise errors; one test changes answer and then calls
    // platform_reset again before relying on the new answer.
    HeadlessScript script;
};

// Pairs a float with the exact text single_to_string must give, including the blank or minus sign
// in front.
struct SingleCase {
    float value;
    const char* text;
};

TEST_F(PlatformNumbers, SingleTextHasSevenDigitsAndSwitchesToExponentNotation) {
    // The float just below 0.1f; written out it needs eight places, .09999999, so it takes
    // exponent form.
    const float below_tenth = std::nextafter(0.1f, 0.0f);
    // The cases show the rule: fixed notation when the rounded value fits in seven digit places,
    // otherwise exponent form. For example, .1234567 and .0000001 fit, while .01234567, 12345678
    // and 1e-08 need eight places and get an E exponent.
    const SingleCase cases[] = {
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {-0.5f, "-.5"},
        {0.5f, " .5"},
        {0.1f, " .1"},
        {2.0f / 3.0f, " .6666667"},
        {1234567.0f, " 1234567"},
        {12345678.0f, " 1.234568E+07"},
        {10000000.0f, " 1E+07"},
        {0.1234567f, " .1234567"},
        {0.01234567f, " 1.234567E-02"},
        {1e-07f, " .0000001"},
        {1e-08f, " 1E-08"},
        {below_tenth, " 9.999999E-02"},
        {0.011211574077606201f, " 1.121157E-02"},
        {4194304.5f, " 4194304"},  // an exact tie goes to the even digit
        {std::numeric_limits<float>::max(), " 3.402823E+38"},
        {1.5707964f, " 1.570796"},
        {8.5f, " 8.5"},
        {10.0f, " 10"},
        {-23.4f, "-23.4"},
        {515.0f, " 515"},
        {499.9f, " 499.9"},
        {-4.0f, "-4"},
        {std::numeric_limits<float>::quiet_NaN(), " NaN"},
        {std::numeric_limits<float>::infinity(), " Inf"},
        {-std::numeric_limits<float>::infinity(), "-Inf"},
    };
    for (const SingleCase& c : cases) {
        // The value is streamed into the failure message so a failing row can be told apart.
        EXPECT_EQ(single_to_string(c.value), c.text) << "value " << c.value;
    }
}

// As SingleCase, but for double_to_string, whose exponent marker is D rather than E.
struct DoubleCase {
    double value;
    const char* text;
};

TEST_F(PlatformNumbers, DoubleTextHasSixteenDigitsOrFifteenWhenTheSixteenthIsNine) {
    // For example, 0.7 + 0.1 is 0.7999999999999999; its sixteenth digit is 9, so fifteen digits
    // are used, which round to .8. Likewise 1.2345678901234587 rounds at sixteen digits to
    // 1.234567890123459, so fifteen digits give 1.23456789012346. 100/3 keeps all sixteen.
    const DoubleCase cases[] = {
        {0.0, " 0"},
        {-0.0, " 0"},
        {0.1, " .1"},
        {0.5, " .5"},
        {100.0 / 3.0, " 33.33333333333334"},
        {0.7 + 0.1, " .8"},
        {0.9999999999999999, " 1"},
        {1e15, " 1000000000000000"},
        {1e16, " 1D+16"},
        {1e-16, " .0000000000000001"},
        {1e-17, " 1D-17"},
        {static_cast<double>(0.1f), " .1000000014901161"},
        {1.2345678901234587, " 1.23456789012346"},
        {1e300, " 1D+300"},
        {-1.5e-20, "-1.5D-20"},
        {14975.0, " 14975"},
        {std::floor(100 * 1.2004802) / 100, " 1.2"},
        {std::floor(10 * 12.004802) / 10, " 12"},
        {std::numeric_limits<double>::quiet_NaN(), " NaN"},
        {-std::numeric_limits<double>::infinity(), "-Inf"},
    };
    for (const DoubleCase& c : cases) {
        EXPECT_EQ(double_to_string(c.value), c.text) << "value " << c.value;
    }
}

TEST_F(PlatformNumbers, IntegerTextsHaveABlankBeforeValuesThatAreNotNegative) {
    EXPECT_EQ(integer_to_string(400), " 400");
    EXPECT_EQ(integer_to_string(-7), "-7");
    EXPECT_EQ(integer_to_string(-32768), "-32768");
    EXPECT_EQ(integer_to_string(0), " 0");
    EXPECT_EQ(long_to_string(1234), " 1234");
    EXPECT_EQ(long_to_string(std::numeric_limits<int32_t>::min()), "-2147483648");
    // Joining a literal that ends in a blank with the number's own sign blank gives two spaces
    // before 12.
    EXPECT_EQ(" SAVING SCREEN " + integer_to_string(12), " SAVING SCREEN  12");
}

TEST_F(PlatformNumbers, ScreenTextsCutNumberTextsInsteadOfRoundingThem) {
    // 42.13712 is cut to " 42.13", not rounded to 42.14; likewise 12.37 keeps its trailing dot as
    // " 12.".
    EXPECT_EQ(left_string(single_to_string(42.13712f), 6), " 42.13");
    EXPECT_EQ(left_string(single_to_string(3.14159f), 4), " 3.1");
    EXPECT_EQ(left_string(single_to_string(12.37f), 4), " 12.");
    EXPECT_EQ(left_string(single_to_string(std::sqrt(25.2f * 25.2f + 33.5f * 33.5f)), 6), " 41.92");
    EXPECT_EQ(left_string(single_to_string(-2.6563e-06f), 6), "-2.656");
    // The globe's speed label below 1 km/s: "0" and the trimmed text.
    EXPECT_EQ("0" + trim_leading_spaces(single_to_string(0.25f)), "0.25");
    EXPECT_EQ(trim_leading_spaces(double_to_string(0.5)), ".5");
}

TEST_F(PlatformNumbers, IntegerAssignmentRoundsTiesToEven) {
    // Each case is a tie or near-tie: 2.5 goes to 2 and 3.5 to 4, while 0.5000001 is not a tie and
    // goes to 1.
    const struct {
        double value;
        int expected;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-0.5, 0}, {0.5000001, 1}, {32767.4, 32767}, {-32768.5, -32768}};
    for (const auto& c : cases) {
        EXPECT_EQ(to_i16(c.value), c.expected) << c.value;
        // Both widths share the rounding; every case fits in 16 bits, so no box is expected.
        EXPECT_EQ(to_i32(c.value), c.expected) << c.value;
    }
    // 2147483647.4 rounds down to the largest int32 and does not overflow.
    EXPECT_EQ(to_i32(2147483647.4), 2147483647);
    EXPECT_TRUE(script.error_boxes.empty());
}

TEST_F(PlatformNumbers, IntegerOverflowRaisesOverflowAndSaturates) {
    // NaN also raises Overflow here, since each of the six calls adds one box; out-of-range values
    // saturate to the nearer limit, and NaN gives 0.
    EXPECT_EQ(to_i16(32767.5), 32767);  // rounds to 32768, which does not fit
    EXPECT_EQ(to_i16(-1e300), -32768);
    EXPECT_EQ(to_i16(std::nan("")), 0);
    EXPECT_EQ(to_i32(3e9), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(to_i32(2147483647.6), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(to_i32(-2147483648.6), std::numeric_limits<int32_t>::min());
    ASSERT_EQ(script.error_boxes.size(), 6u);
    for (const std::string& box : script.error_boxes) {
        // rfind with position 0 only matches at the start, so this checks that the text starts
        // with the error title.
        EXPECT_EQ(box.rfind("Unhandled Error #6|", 0), 0u) << box;
        EXPECT_NE(box.find("\nOverflow\nContinue?"), std::string::npos) << box;
    }
}

TEST_F(PlatformNumbers, SubscriptsAreRoundedThenChecked) {
    // The rounding happens before the bounds check: 304.5 goes to 304, -0.5 to 0, and 305.4 to
    // 305, all within 0..305.
    EXPECT_EQ(checked_subscript(304.5, 0, 305), 304);
    EXPECT_EQ(checked_subscript(-0.5, 0, 305), 0);
    EXPECT_EQ(checked_subscript(305.4, 0, 305), 305);
    EXPECT_TRUE(script.error_boxes.empty());

    // A refused subscript gives nullopt and one error #9 box; -0.6 rounds to -1, and NaN and 1e300
    // are refused too.
    EXPECT_EQ(checked_subscript(305.5, 0, 305), std::nullopt);  // 306 after rounding
    EXPECT_EQ(checked_subscript(-0.6, 0, 305), std::nullopt);
    EXPECT_EQ(checked_subscript(std::nan(""), 0, 305), std::nullopt);
    EXPECT_EQ(checked_subscript(1e300, 0, 305), std::nullopt);
    ASSERT_EQ(script.error_boxes.size(), 4u);
    EXPECT_EQ(script.error_boxes[0].rfind("Unhandled Error #9|", 0), 0u);
    EXPECT_NE(script.error_boxes[0].find("\nSubscript out of range\nContinue?"), std::string::npos);
}

TEST_F(PlatformNumbers, SquareRootOfANegativeNumberIsAnIllegalFunctionCall) {
    EXPECT_EQ(square_root(6.25), 2.5);
    // Negative zero is not negative enough to raise; only -1.0 below adds a box and returns 0.
    EXPECT_EQ(square_root(-0.0), 0.0);
    EXPECT_TRUE(script.error_boxes.empty());
    EXPECT_EQ(square_root(-1.0), 0.0);
    ASSERT_EQ(script.error_boxes.size(), 1u);
    EXPECT_EQ(script.error_boxes[0].rfind("Unhandled Error #5|", 0), 0u);
    EXPECT_NE(script.error_boxes[0].find("\nIllegal function call\n"), std::string::npos);
}

TEST_F(PlatformNumbers, NoAnswerInTheErrorBoxEndsTheProgram) {
    // The No answer only takes effect after the reset below.
    script.answer = [](const std::string&, const std::string&) { return false; };
    platform_reset(headless_hooks(script));
    // No ends the program by throwing ProgramEnd out of the failing call.
    EXPECT_THROW(square_root(-4.0), ProgramEnd);
}

TEST_F(PlatformNumbers, FloorAndAbsoluteValueKeepTheirWidth) {
    EXPECT_EQ(floor_single(-2.5f), -3.0f);
    // 1e15 + 0.5 is exact in double, so floor_double must work in double width; in a float the
    // half would already be lost.
    EXPECT_EQ(floor_double(1e15 + 0.5), 1e15);
    EXPECT_EQ(abs_single(-0.25f), 0.25f);
    EXPECT_EQ(power(10.0, 3.0), 1000.0);
    // atan(1) * 4 must equal pi to the last double bit.
    EXPECT_EQ(arc_tangent(1.0) * 4, 3.141592653589793);
}

TEST_F(PlatformNumbers, FirstFiveValuesAfterStartAndSeed32) {
    // After a reset the state is 0x50000.
    EXPECT_EQ(random_state(), 0x50000u);
    // Seeding with 32 takes the upper word 0x40400000, giving 0x4040 << 8 = 0x404000, or 4210688.
    // The low 8 bits of 0x50000 are zero, so they add nothing.
    seed_random(32);
    EXPECT_EQ(random_state(), 4210688u);
    const uint32_t states[] = {188099, 10342010, 5544789, 614596, 1018999};
    for (uint32_t state : states) {
        // A draw returns the new 24-bit state divided by 2^24, so it lies in [0, 1) and is exact
        // in float.
        EXPECT_EQ(random_number(), static_cast<float>(state) / 16777216.0f);
        EXPECT_EQ(random_state(), state);
    }
}

TEST_F(PlatformNumbers, SkippingDrawsLeavesTheStateThatDrawingThemLeaves) {
    // Short skips step one by one, long ones jump: both against plain draws,
    // from start states whose top bits carry into the wrap-around.
    for (const uint32_t start : {0x50000u, 0xFFFFFFu, 0x123457u, 0u}) {
        // The counts cover zero, single steps and long skips past 2^16; 0xFFFFFF and 0 test the
        // edges of the 24-bit state.
        for (const uint64_t count : {0ull, 1ull, 2ull, 4ull, 5ull, 7ull, 64ull, 1000ull, 65537ull}) {
            set_random_state(start);
            for (uint64_t n = 0; n < count; ++n) random_number();
            const uint32_t drawn = random_state();
            set_random_state(start);
            skip_random(count);
            EXPECT_EQ(random_state(), drawn) << start << " " << count;
        }
    }
    // The generator's period is 2^24: a skip of a whole period comes back.
    set_random_state(0xABCDEF);
    // 1 << 24 is passed as a 64-bit count, one whole period.
    skip_random(1ull << 24);
    EXPECT_EQ(random_state(), 0xABCDEFu);
}

TEST_F(PlatformNumbers, FirstValueIsExactlyTheDocumentedDouble) {
    seed_random(32);
    // A positive argument draws as usual. The double is the float's exact value; the same number
    // appears in the single-text cases as " 1.121157E-02".
    EXPECT_EQ(static_cast<double>(random_number(1)), 0.011211574077606201);
}

TEST_F(PlatformNumbers, SeedingKeepsTheLowEightBitsOfTheState) {
    set_random_state(0x1234AB);
    seed_random(32);
    // The upper 16 bits come from the seed, as in the start test, and the low byte AB stays.
    EXPECT_EQ(random_state(), 0x4040ABu);
    // A restart after some draws therefore does not repeat the sequence.
    seed_random(32);
    const float first_run = random_number();
    seed_random(32);
    const float second_run = random_number();
    EXPECT_NE(first_run, second_run);
    // A seed whose halves differ: 1.5 has the upper word 0x3FF80000.
    set_random_state(0);
    seed_random(1.5);
    // 1.5's lower word is zero, so the fold leaves 0x3FF8.
    EXPECT_EQ(random_state(), (0x3FF8u ^ 0x0000u) << 8);
}

TEST_F(PlatformNumbers, ZeroArgumentRepeatsTheLastValue) {
    seed_random(32);
    const float first = random_number();
    // Argument 0 returns the last value again without advancing the state.
    EXPECT_EQ(random_number(0), first);
    EXPECT_EQ(random_number(0), first);
    // The next plain draw is the second state of the seed-32 sequence, so the two repeats did not
    // step.
    EXPECT_EQ(random_number(), static_cast<float>(10342010) / 16777216.0f);
}

TEST_F(PlatformNumbers, NegativeArgumentReseedsFromItsBitPatternThenDraws) {
    const float a = random_number(-3.0f);
    // A draw in between moves the state, yet the same negative argument gives the same value
    // again.
    random_number();
    EXPECT_EQ(random_number(-3.0f), a);
    // -3.0f is 0xC0400000: the low 24 bits 0x400000 folded with 0xC0.
    set_random_state(0x4000C0);
    // Setting the folded state by hand and drawing once gives a, so the reseed sets the state and
    // then draws once.
    EXPECT_EQ(random_number(), a);
}

TEST_F(PlatformNumbers, PlatformResetRestoresTheStartState) {
    seed_random(32);
    random_number();
    platform_reset(headless_hooks(script));
    // A reset undoes both seeding and drawing.
    EXPECT_EQ(random_state(), 0x50000u);
}

}  // namespace
