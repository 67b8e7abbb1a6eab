#include <gtest/gtest.h>

#include "conversion/VideoName.h"

namespace morvex {
namespace {

TEST(PrepareVideoName, CutsAtTheDotAndSevenCharactersAndUpperCasesAToZ) {
  const std::pair<const char*, const char*> cases[] = {
      {"clip.vid", "CLIP"},
      {"abcdefghij", "ABCDEFG"},
      {"Zug 5", "ZUG 5"},
      {"   ", "   "},
      {".x", ""},
      {"a.b.c", "A"},
      {"äbc", "äBC"},
      {"éèàçñöüß", "éèàçñöü"},
      {"x-y_z!9", "X-Y_Z!9"},
  };
  for (auto [text, expected] : cases) EXPECT_EQ(PrepareVideoName(text), expected) << text;
}

TEST(VideoNameProblem, RefusesNamesThatCannotBeFilesOrPc1600Names) {
  const std::pair<const char*, bool> cases[] = {
      {"CAT", false}, {"ÄÖÜ€", false}, {"A B", false},     {"", false},
      {"A/B", true},  {"A\tB", true},  {"\x7F", true},     {"\xC2\x81", true},  // C1 control
      {"Ω", true},    {"猫", true},    {"\xFF\xFE", true},                      // not UTF-8
  };
  for (auto [name, refused] : cases)
    EXPECT_EQ(VideoNameProblem(name, false).has_value(), refused) << name;
}

TEST(VideoNameProblem, AnEmptyNameIsRefusedOnlyWhenTheStartProgramNeedsIt) {
  EXPECT_FALSE(VideoNameProblem("", false));
  EXPECT_TRUE(VideoNameProblem("", true));
  EXPECT_FALSE(VideoNameProblem("A", true));
}

}  // namespace
}  // namespace morvex
