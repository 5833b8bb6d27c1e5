/*
 * Checks the CP1251 text helpers: conversion to UTF-8 and back, TextError for characters CP1251
 * lacks and for cut UTF-8, cutting to a length in characters rather than bytes (both by fitText
 * and by the length-prefixed strings of ByteWriter and ByteReader), and ordering by CP1251 byte
 * value.
 */
#include <gtest/gtest.h>

#include "model/bytes.h"
#include "model/text.h"

using namespace model;

TEST(Text, EveryCp1251ByteSurvivesARoundTrip) {
    std::string all;
    // Byte 0 is left out; each of the other 255 values appears once.
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(utf8ToCp1251(cp1251ToUtf8(all)), all);
    EXPECT_EQ(cp1251ToUtf8("\xC0\xD1"), "АС");
    EXPECT_EQ(cp1251ToUtf8("\xA8\xB8\xB9"), "Ёё№");
}

TEST(Text, CharactersOutsideCp1251AreRefusedNotMangled) {
    EXPECT_THROW(utf8ToCp1251("ВЛ 漢"), TextError);
    EXPECT_THROW(fitText("опора ✓", 25), TextError);
    EXPECT_THROW(utf8ToCp1251("\xD0"), TextError);  // cut UTF-8 sequence
    try {
        utf8ToCp1251("AΩB");
        FAIL();
    } catch (const TextError& e) {
        EXPECT_NE(std::string(e.what()).find("Ω"), std::string::npos);
    }
}

TEST(Text, LongTextIsCutAtACharacterBoundary) {
    std::string name = "Подстанция Северо-Восточная";  // 27 characters
    std::string cut = fitText(name, 25);
    EXPECT_EQ(cut, "Подстанция Северо-Восточн");
    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    w.sstr(name, 25);
    // sstr writes one length byte and then one byte per character: 25 + 1 = 26.
    ASSERT_EQ(out.size(), 26u);
    EXPECT_EQ(out[0], 25);
    ByteReader r(out, "t");
    EXPECT_EQ(r.sstr(25, "NameFrom"), cut);
}

TEST(Text, Cp1251OrderPutsPrefixFirstAndFollowsTheByteValues) {
    EXPECT_LT(compareCp1251("А", "АС"), 0);
    EXPECT_GT(compareCp1251("АС", "А"), 0);
    EXPECT_EQ(compareCp1251("АС", "АС"), 0);
    EXPECT_LT(compareCp1251("C", "А"), 0);  // Latin before Cyrillic
    EXPECT_LT(compareCp1251("ё", "А"), 0);  // 0xB8 < 0xC0, unlike code point order
    EXPECT_LT(compareCp1251("Я", "а"), 0);
}
