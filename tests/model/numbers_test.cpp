/*
 * Checks StrToFloatChecked and StrToIntChecked against tables of text, value and errorPos, where
 * errorPos 0 means accepted and otherwise gives the 1-based position of the fault, together with
 * the 60-character cut and the wording of parseErrorMessage.
 */
#include <gtest/gtest.h>

#include "model/numbers.h"

using namespace model;

TEST(Numbers, FloatParserTable) {
    struct Case {
        const char* text;
        float value;
        int errorPos;
    };
    // Comma and point both act as the decimal separator; empty, blank or a lone sign read as 0
    // without error. On a fault the value is what came before it: "1.2.3" gives 1.2 with position
    // 4, while an overflowing exponent gives 0 at position 1.
    const Case cases[] = {
        {"12,5", 12.5f, 0}, {"12.5", 12.5f, 0}, {"  12.5  ", 12.5f, 0}, {"", 0, 0},         {"-", 0, 0},
        {"   ", 0, 0},      {"12a", 12, 3},     {"-3,25", -3.25f, 0},   {"1e3", 1000, 0},   {"1.5E-2", 0.015f, 0},
        {".5", 0.5f, 0},    {"5.", 5, 0},       {"1.2.3", 1.2f, 4},     {"1,2,3", 1.2f, 4}, {"abc", 0, 1},
        {"+7", 7, 0},       {"--1", 0, 2},      {"1e", 1, 3},           {"1e999", 0, 1},    {"12 5", 12, 3},
        {"ы", 0, 1},        {"1ы", 1, 2},
    };
    for (const auto& c : cases) {
        auto p = StrToFloatChecked(c.text);
        EXPECT_FLOAT_EQ(p.value, c.value) << c.text;
        EXPECT_EQ(p.errorPos, c.errorPos) << c.text;
    }
}

TEST(Numbers, TextIsCutToSixtyCharacters) {
    std::string s = std::string(57, '0') + "2.5";
    auto p = StrToFloatChecked(s + "x");
    EXPECT_EQ(p.errorPos, 0);  // the 61st character is never looked at
    EXPECT_FLOAT_EQ(p.value, 2.5f);
    auto q = StrToIntChecked(std::string(58, '0') + "12" + "zz");
    EXPECT_EQ(q.errorPos, 0);
    EXPECT_EQ(q.value, 12);
}

TEST(Numbers, IntParserTable) {
    struct Case {
        const char* text;
        std::int32_t value;
        int errorPos;
    };
    // One past the int32 maximum stops at the tenth digit, keeping the nine digits before it:
    // 214748364 at position 10.
    const Case cases[] = {
        {"42", 42, 0},
        {"-7", -7, 0},
        {"", 0, 0},
        {"-", 0, 0},
        {"12.5", 12, 3},
        {"x", 0, 1},
        {"2147483647", 2147483647, 0},
        {"-2147483648", -2147483647 - 1, 0},
        {"2147483648", 214748364, 10},
        {" 15 ", 15, 0},
    };
    for (const auto& c : cases) {
        auto p = StrToIntChecked(c.text);
        EXPECT_EQ(p.value, c.value) << c.text;
        EXPECT_EQ(p.errorPos, c.errorPos) << c.text;
    }
}

TEST(Numbers, ErrorMessage) { EXPECT_EQ(parseErrorMessage(3), " Ошибка в позиции 3"); }
