#pragma once

#include "framework/component.h"
#include "framework/packed_string_list.h"

namespace tamble {

struct Krb5Realm {
  ByteBuffer name;
  ByteBuffer defaultDomain;
  /// Each a host, perhaps with ':' and a port.
  PackedStringList kdc;
};

struct Krb5Capath {
  ByteBuffer name;
  PackedStringList keys;
  PackedStringList values;
};

/// What a krb5.conf says. Section names are matched exactly, keys without regard to case.
struct Krb5Config {
  /// Replaces everything; the empty name only clears. What was read before a failure stays.
  Status Load(std::string_view name, Component& errors);
  /// Adds what a file's contents say.
  Status Parse(std::string_view file, Component& errors);
  void Clear() { *this = {}; }

  /// The first KDC of the first realm of that name, in any case; empty when there is none.
  std::string_view FirstKdc(std::string_view realm) const;

  ByteBuffer fileName;
  ByteBuffer defaultRealm;
  Vector<Krb5Realm> realms;
  /// Domains and their realms in turn.
  PackedStringList domainRealm;
  Vector<Krb5Capath> capaths;
};

}  // namespace tamble
