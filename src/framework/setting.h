#pragma once

// Config keywords as data. Each class lists its own and hands the rest to its base:
//
//     Status HTTP::Config(const ConfigRequest& request, ByteBuffer& result) {
//       static constexpr Setting<HTTP> kSettings[] = {
//           Flag<&HTTP::KeepAlive>("KeepAlive"),
//           Number<&HTTP::ChunkSize>("ChunkSize"),
//           Text<&HTTP::UserAgent, &HTTP::SetUserAgent>("UserAgent"),
//           Number<kMember<&HTTP::proxy, &Proxy::Port>>("ProxyPort"),
//           Text<&HTTP::StatusLine, kReadOnly>("StatusLine"),
//           {"Unusual", [](HTTP& http, const ConfigRequest& request, ByteBuffer& result) { ... }},
//       };
//       if (const auto* setting = FindSetting(kSettings, request)) return setting->apply(*this, request, result);
//       return Quillpost::Config(request, result);
//     }
//
// The first template argument reads the value: a data member, a getter, a kMember path or a static variable. The
// second, which defaults to the first, stores it: one of the same, or a setter that returns void or a Status.

#include <functional>

#include "framework/config_request.h"

namespace tamble {

template <class Owner>
struct Setting {
  std::string_view keyword;
  /// Stores the request's value, or writes the answer to a query into `result`.
  Status (*apply)(Owner& owner, const ConfigRequest& request, ByteBuffer& result);
};

/// The entry for the request's keyword, or null.
template <class Owner, size_t kCount>
const Setting<Owner>* FindSetting(const Setting<Owner> (&settings)[kCount], const ConfigRequest& request) {
  for (const Setting<Owner>& setting : settings) {
    if (request.keyword.MatchesKeyword(setting.keyword)) return &setting;
  }
  return nullptr;
}

namespace setting_detail {

/// Follows `kPart`, a data member, and applies `kInner` to what it finds there.
template <auto kPart, auto kInner>
struct Path {
  template <class Owner, class... Value>
  auto operator()(Owner& owner, Value... value) const -> decltype(std::invoke(kInner, owner.*kPart, value...)) {
    return std::invoke(kInner, owner.*kPart, value...);
  }
};

struct Discard {
  void operator()(const auto& /*owner*/, const auto& /*value*/) const {}
};

template <auto kAccessor, class Owner>
decltype(auto) Read(Owner& owner) {
  if constexpr (std::is_invocable_v<decltype(kAccessor), Owner&>) {
    return std::invoke(kAccessor, owner);
  } else {
    return *kAccessor;
  }
}

template <auto kAccessor, class Owner, class Value>
Status Store(Owner& owner, Value value) {
  if constexpr (std::is_invocable_r_v<Status, decltype(kAccessor), Owner&, Value>) {
    return std::invoke(kAccessor, owner, value);
  } else if constexpr (std::is_invocable_v<decltype(kAccessor), Owner&, Value>) {
    std::invoke(kAccessor, owner, value);
    return kOk;
  } else if constexpr (std::is_same_v<Value, std::string_view>) {
    return Read<kAccessor>(owner).AssignString(value);
  } else {
    auto& field = Read<kAccessor>(owner);
    field = static_cast<std::remove_reference_t<decltype(field)>>(value);
    return kOk;
  }
}

/// A table entry that does not know its owner's class yet, so that it may name the members of a base class.
/// `Syntax` reads a value from a request and writes one as an answer.
template <class Syntax, auto kGet, auto kSet>
struct Entry {
  template <class Owner>
  static Status Apply(Owner& owner, const ConfigRequest& request, ByteBuffer& result) {
    if (request.query) return Syntax::Write(Read<kGet>(owner), result);
    return Store<kSet>(owner, Syntax::template Parse<std::remove_cvref_t<decltype(Read<kGet>(owner))>>(request));
  }

  template <class Owner>
  constexpr operator Setting<Owner>() const {
    return {keyword, Apply<Owner>};
  }

  std::string_view keyword;
};

template <bool kAnswersInWords>
struct FlagSyntax {
  template <class T>
  static bool Parse(const ConfigRequest& request) {
    return request.ValueAsBool();
  }
  static Status Write(bool value, ByteBuffer& result) {
    return result.AssignString(kAnswersInWords ? (value ? "True" : "False") : (value ? "1" : "0"));
  }
};

template <bool kTakesWords>
struct NumberSyntax {
  template <class T>
  static T Parse(const ConfigRequest& request) {
    return static_cast<T>(kTakesWords && sizeof(T) < sizeof(int64_t) ? request.ValueAsInt() : request.ValueAsInt64());
  }
  template <class T>
  static Status Write(T value, ByteBuffer& result) {
    return result.AssignInt64(static_cast<int64_t>(value));
  }
};

struct TextSyntax {
  template <class T>
  static std::string_view Parse(const ConfigRequest& request) {
    return request.value.Text();
  }
  static Status Write(const TextPiece& value, ByteBuffer& result) { return result.AssignString(value.Text()); }
};

}  // namespace setting_detail

/// Reaches a member, getter or setter of a part that the owner holds by value.
template <auto kPart, auto kInner>
inline constexpr setting_detail::Path<kPart, kInner> kMember;

/// In place of a setter: a request to set succeeds and changes nothing.
inline constexpr setting_detail::Discard kReadOnly;

/// Set by ValueAsBool; answers "True" or "False".
template <auto kGet, auto kSet = kGet>
constexpr auto Flag(std::string_view keyword) {
  return setting_detail::Entry<setting_detail::FlagSyntax<true>, kGet, kSet>{keyword};
}

/// Set by ValueAsBool; answers 1 or 0.
template <auto kGet, auto kSet = kGet>
constexpr auto NumericFlag(std::string_view keyword) {
  return setting_detail::Entry<setting_detail::FlagSyntax<false>, kGet, kSet>{keyword};
}

/// An integer, enumeration or bool, set by ValueAsInt (ValueAsInt64 when it has 64 bits); answers in decimal.
template <auto kGet, auto kSet = kGet>
constexpr auto Number(std::string_view keyword) {
  return setting_detail::Entry<setting_detail::NumberSyntax<true>, kGet, kSet>{keyword};
}

/// A Number that is set as by ParseSettingInt, to which "true" means 0.
template <auto kGet, auto kSet = kGet>
constexpr auto PlainNumber(std::string_view keyword) {
  return setting_detail::Entry<setting_detail::NumberSyntax<false>, kGet, kSet>{keyword};
}

/// A buffer, or a getter and a setter of a string_view.
template <auto kGet, auto kSet = kGet>
constexpr auto Text(std::string_view keyword) {
  return setting_detail::Entry<setting_detail::TextSyntax, kGet, kSet>{keyword};
}

}  // namespace tamble
