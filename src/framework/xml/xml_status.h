#pragma once

#include <string_view>
#include <utility>

#include "framework/status.h"
#include "framework/table_lookup.h"

namespace tamble {

inline constexpr Status kXmlUnbalancedTag{StatusArea::kXmlJson, 201};
inline constexpr Status kXmlUnknownElementPrefix{StatusArea::kXmlJson, 202};
inline constexpr Status kXmlUnknownAttributePrefix{StatusArea::kXmlJson, 203};
inline constexpr Status kXmlInvalidMarkup{StatusArea::kXmlJson, 204};
inline constexpr Status kXmlEndsInMarkup{StatusArea::kXmlJson, 205};
inline constexpr Status kXmlUnclosedElements{StatusArea::kXmlJson, 206};
inline constexpr Status kXmlInvalidPath{StatusArea::kXmlJson, 207};
inline constexpr Status kXmlNoSuchChild{StatusArea::kXmlJson, 208};
inline constexpr Status kXmlWrongTopElement{StatusArea::kXmlJson, 209};
inline constexpr Status kXmlNoTree{StatusArea::kXmlJson, 210};
inline constexpr Status kXmlSeveralRoots{StatusArea::kXmlJson, 211};
inline constexpr Status kXmlTextOutsideRoot{StatusArea::kXmlJson, 212};
inline constexpr Status kXmlNoOriginalText{StatusArea::kXmlJson, 214};
inline constexpr Status kXmlUtf16Unsupported{StatusArea::kXmlJson, 306};

constexpr std::string_view XmlErrorText(Status code) {
  constexpr std::pair<Status, std::string_view> kTexts[] = {
      {kOutOfMemory, "Out of memory."},
      {kXmlUnbalancedTag, "Unbalanced element tag."},
      {kXmlUnknownElementPrefix, "Unknown element prefix (can't find namespace)."},
      {kXmlUnknownAttributePrefix, "Unknown attribute prefix (can't find namespace)."},
      {kXmlInvalidMarkup, "Invalid XML markup."},
      {kXmlEndsInMarkup, "Invalid end state for parser."},
      {kXmlUnclosedElements, "Document contains unbalanced elements."},
      {kXmlInvalidPath, "Invalid XPath."},
      {kXmlNoSuchChild, "No such child."},
      {kXmlWrongTopElement, "Top element does not match start of path."},
      {kXmlNoTree, "DOM tree unavailable (set BuildDOM to TRUE and reparse)."},
      {kXmlSeveralRoots, "Invalid XML: the document has more than one root element."},
      {kXmlTextOutsideRoot, "Invalid XML: the document contains text outside the root element."},
      {kXmlNoOriginalText, "Subtree not available unless KeepOriginalText is set."},
      {kXmlUtf16Unsupported, "UTF-16 support not currently available."},
  };
  const auto* row = FindRowIf(kTexts, [&](const auto& entry) { return entry.first == code; });
  return row != nullptr ? row->second : "xml: unknown error";
}

}  // namespace tamble
