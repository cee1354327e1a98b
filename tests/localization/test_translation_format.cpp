// Numbered placeholders in translations: what is replaced, what stays literal, what is an error.
#include <gtest/gtest.h>

#include "localization/translation_format.h"

namespace test_translation_format {

// Shared by both tests. The error cases leave the expected text empty and do not read it.
struct Case {
  const char* text;
  std::vector<std::string> values;
  const char* expected;
};

TEST(TranslationFormat, ReplacesNumberedPlaceholdersAndKeepsEverythingElse) {
  // Only digits directly between braces form a placeholder, read as a decimal number, so "{01}"
  // takes value 1, while "{-1}" and "{0 }" stay literal. In "{{0}}" the inner part is replaced and
  // the outer braces remain; doubling is no escape. Values without a placeholder are ignored.
  const Case cases[] = {
      {"Do you like {0}?", {"Wobble Park"}, "Do you like Wobble Park?"},
      {"{1} before {0}", {"a", "b"}, "b before a"},
      {"{0}{0}", {"x"}, "xx"},
      {"no placeholders", {"unused"}, "no placeholders"},
      {"{01}", {"a", "b"}, "b"},
      {"braces { } {x} {-1} {0 } { 0}", {"v"}, "braces { } {x} {-1} {0 } { 0}"},
      {"open {0", {"v"}, "open {0"},
      {"{{0}}", {"v"}, "{v}"},
      {"value with a placeholder inside", {"{1}"}, "value with a placeholder inside"},
      {"{0}", {"{1}"}, "{1}"},  // values are not formatted again
      {"صنعت هذا باستخدام {0}!", {"Wobble Park"}, "صنعت هذا باستخدام Wobble Park!"},
      {"", {"v"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTranslation(c.text, c.values), c.expected) << c.text;
}

TEST(TranslationFormat, PlaceholderWithoutValueIsAnError) {
  // The last case has more digits than an integer can hold. It must end in the same error type as
  // any other index without a value.
  const Case cases[] = {
      {"{0}", {}, ""},
      {"{0} and {1}", {"only one"}, ""},
      {"{99999999999999999999999}", {"v"}, ""},
  };
  for (const auto& c : cases) EXPECT_THROW(FormatTranslation(c.text, c.values), TranslationFormatError) << c.text;
}

}  // namespace test_translation_format
