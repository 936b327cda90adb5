#pragma once

#include <string_view>
#include <utility>

#include "framework/status.h"
#include "framework/table_lookup.h"

namespace tamble {

inline constexpr Status kXmlUnbalancedTag{StatusArea::kXml, 201};
inline constexpr Status kXmlUnknownElementPrefix{StatusArea::kXml, 202};
inline constexpr Status kXmlUnknownAttributePrefix{StatusArea::kXml, 203};
inline constexpr Status kXmlInvalidMarkup{StatusArea::kXml, 204};
inline constexpr Status kXmlEndsInMarkup{StatusArea::kXml, 205};
inline constexpr Status kXmlUnclosedElements{StatusArea::kXml, 206};
inline constexpr Status kXmlInvalidPath{StatusArea::kXml, 207};
inline constexpr Status kXmlNoSuchChild{StatusArea::kXml, 208};
inline constexpr Status kXmlWrongTopElement{StatusArea::kXml, 209};
inline constexpr Status kXmlNoTree{StatusArea::kXml, 210};
inline constexpr Status kXmlSeveralRoots{StatusArea::kXml, 211};
inline constexpr Status kXmlTextOutsideRoot{StatusArea::kXml, 212};
inline constexpr Status kXmlNoOriginalText{StatusArea::kXml, 214};
inline constexpr Status kXmlUtf16Unsupported{StatusArea::kXml, 306};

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
