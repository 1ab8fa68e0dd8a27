// The font mapper on Windows: faces chosen by the system's font mapper, handed over as bytes.
#include "FontMapper.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

LogFontW logFontNamed(const std::u16string& name) {
    LogFontW font{};
    font.lfHeight = -16;
    font.lfWeight = 400;
    font.setFaceName(name);
    return font;
}

TEST(FontMapperWindows, AnyNameGivesAFaceWithItsBytes) {
    auto choice = mapFont(logFontNamed(u"宋体"), 16);
    ASSERT_TRUE(choice) << choice.error().message;
    ASSERT_TRUE(choice->bytes);
    EXPECT_GT(choice->bytes->size(), 1000u);
    EXPECT_FALSE(choice->family.empty());
}

TEST(FontMapperWindows, UnknownNameIsRefusedOnTheCommandLine) {
    auto choice = mapFontStrictly(logFontNamed(u"NoSuchFamilyAnywhere"), 16);
    ASSERT_FALSE(choice);
    EXPECT_NE(choice.error().message.find("找不到字体"), std::string::npos);
}

} // namespace
} // namespace quillet
