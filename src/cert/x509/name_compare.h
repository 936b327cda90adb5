#pragma once

// Comparing the texts of distinguished names. A text that is not a name is compared as it is.

#include "framework/packed_string_list.h"

namespace tamble {

/// One spelling for each name: short attribute names in upper case, sorted, with "," between them.
Status NormaliseNameText(std::string_view text, ByteBufferBase& normalised);

bool NamesEqual(std::string_view a, std::string_view b);
bool NamesEqualIgnoreCase(std::string_view a, std::string_view b);

/// The entry that a user means: the first non-empty one for "" and "*", else the first that equals the name, else the
/// first that contains it, in either case; kNotFound without any. Too loose for a name that a stranger chose.
size_t FindNameInList(const PackedStringList& names, std::string_view name);

/// Appends the pieces between commas, trimmed, with their quotes and escapes (RFC 4514, 2.4) resolved.
Status SplitNameList(std::string_view text, PackedStringList& entries);

}  // namespace tamble
