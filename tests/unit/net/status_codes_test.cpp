// The code constants of every area, as the build finds them in the status headers.
#include <string_view>

#include "status_code_list.h"
#include "support/test.h"

namespace tamble {
namespace {

struct Code {
  Status status;
  std::string_view name;
  std::string_view header;
  /// The code that this one is declared to be, for a name written `= other`.
  std::string_view aliasOf;
};

#define TAMBLE_CODE(name, header) {name, #name, header, {}},
#define TAMBLE_ALIAS(name, other, header) {name, #name, header, #other},
constexpr Code kCodes[] = {TAMBLE_STATUS_CODES};
#undef TAMBLE_CODE
#undef TAMBLE_ALIAS

#define TAMBLE_MISPLACED(definition) definition,
constexpr std::string_view kMisplaced[] = {TAMBLE_MISPLACED_CODES ""};
#undef TAMBLE_MISPLACED

bool DeclaredSame(const Code& one, const Code& other) {
  return one.aliasOf == other.name || other.aliasOf == one.name ||
         (!one.aliasOf.empty() && one.aliasOf == other.aliasOf);
}

TEST_CASE("no two codes of one area share a number unless one is declared to be the other") {
  // A list that the build could not read would pass every check below.
  CHECK(std::size(kCodes) > 200);
  for (const Code* one = std::begin(kCodes); one != std::end(kCodes); ++one) {
    // Windows gives each of its numbers one meaning, whatever we call it.
    if (one->status.Area() == StatusArea::kSystem) continue;
    for (const Code* other = one + 1; other != std::end(kCodes); ++other) {
      if (one->status != other->status || DeclaredSame(*one, *other)) continue;
      FAIL_CHECK(one->name << " (" << one->header << ") and " << other->name << " (" << other->header << ") are both "
                           << one->status.Code() << " of one area");
    }
  }
}

TEST_CASE("a code of our areas is named in its area's status header, not where it is used") {
  for (const std::string_view definition : kMisplaced) {
    if (!definition.empty()) FAIL_CHECK(definition);
  }
}

}  // namespace
}  // namespace tamble
