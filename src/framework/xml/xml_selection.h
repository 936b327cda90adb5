#pragma once

#include "framework/xml/xml_cursor.h"

namespace tamble {

/// An element chosen by a path, and the text of the way there. A path is "*offset", or steps between slashes that
/// start at the root after a leading slash and otherwise at the selection:
///
///     name   name[2]   name[@attribute]   name[@attribute='value']   [2]   [last()]   [last()-1]   ..
///
/// The first step from the root may also be "[lastUnclosed()]".
class XmlSelection {
 public:
  explicit XmlSelection(const XmlTree& tree) : cursor(tree) {}

  /// The steps before one that fails stay taken.
  Status Follow(std::string_view path, bool allowLeadingDigit);

  XmlCursor cursor;
  ByteBuffer pathText;

 private:
  Status FollowRootStep(std::string_view step, bool allowLeadingDigit);
  Status FollowStep(std::string_view step, bool allowLeadingDigit);
  Status FollowPosition(std::string_view position);
  Status FollowName(std::string_view name, std::optional<std::string_view> predicate);
};

}  // namespace tamble
