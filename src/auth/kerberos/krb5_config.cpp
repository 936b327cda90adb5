#include "auth/kerberos/krb5_config.h"

#include "auth/kerberos/kerberos_status.h"
#include "framework/file_handle.h"
#include "framework/tokenizer.h"

namespace tamble {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kCommentMarks = "#;";
constexpr const char* kBadFile = "Invalid Krb5 config file";

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

Status ReadDefault(Krb5Config& config, const KeyLine& line) {
  return EqualsIgnoreCase(line.key, "default_realm") ? config.defaultRealm.AssignString(line.value) : kOk;
}

Status ReadRealm(Krb5Config& config, const KeyLine& line) {
  Krb5Realm& realm = *config.realms.Last();
  if (EqualsIgnoreCase(line.key, "default_domain")) return realm.defaultDomain.AssignString(line.value);
  return EqualsIgnoreCase(line.key, "kdc") ? realm.kdc.AppendString(line.value) : kOk;
}

Status ReadDomainRealm(Krb5Config& config, const KeyLine& line) {
  TRY(config.domainRealm.AppendString(line.key));
  return config.domainRealm.AppendString(line.value);
}

Status ReadCapath(Krb5Config& config, const KeyLine& line) {
  TRY(config.capaths.Last()->keys.AppendString(line.key));
  return config.capaths.Last()->values.AppendString(line.value);
}

template <auto kList>
Status OpenBlock(Krb5Config& config, std::string_view name) {
  auto* block = (config.*kList).AppendNew();
  return block != nullptr ? block->name.AssignString(name) : kOutOfMemory;
}

struct Section {
  std::string_view header;
  Status (*read)(Krb5Config&, const KeyLine&);
  /// For a section made of `name = {` ... `}`, where lines outside a block are ignored.
  Status (*openBlock)(Krb5Config&, std::string_view name) = nullptr;
};

constexpr Section kSections[] = {
    {"[libdefaults]", ReadDefault},
    {"[realms]", ReadRealm, OpenBlock<&Krb5Config::realms>},
    {"[domain_realm]", ReadDomainRealm},
    {"[capaths]", ReadCapath, OpenBlock<&Krb5Config::capaths>},
};

class Parser {
 public:
  Parser(Krb5Config& config, Component& errors) : config(config), errors(errors) {}

  Status ReadLine(std::string_view line) {
    if (line.empty() || Contains(kCommentMarks, line.front())) return kOk;
    if (line.front() == '[') {
      Enter(line);
      return kOk;
    }
    if (section == nullptr) return kOk;
    if (line == "}" && section->openBlock != nullptr) {
      inBlock = false;
      return kOk;
    }
    const auto [key, rest, found] = SplitAtChar(line, '=');
    if (!found) return errors.SetError(kKerberosInvalid, kBadFile);
    return ReadKey({Trimmed(key, kBlanks), Trimmed(rest.substr(0, rest.find_first_of(kCommentMarks)), kBlanks)});
  }

 private:
  void Enter(std::string_view header) {
    section = nullptr;
    inBlock = false;
    for (const Section& known : kSections) {
      if (known.header == header) section = &known;
    }
  }

  Status ReadKey(const KeyLine& line) {
    if (section->openBlock == nullptr) return section->read(config, line);
    if (line.value != "{") return inBlock ? section->read(config, line) : kOk;
    inBlock = true;
    return section->openBlock(config, line.key);
  }

  Krb5Config& config;
  Component& errors;
  const Section* section = nullptr;
  bool inBlock = false;
};

}  // namespace

Status Krb5Config::Load(std::string_view name, Component& errors) {
  Clear();
  TRY(fileName.AssignString(name));
  if (name.empty()) return kOk;
  ByteBuffer file;
  if (const Status status = ReadFileToBuffer(name, file); status.Failed()) return errors.SetError(status, kBadFile);
  return Parse(file.Text(), errors);
}

Status Krb5Config::Parse(std::string_view file, Component& errors) {
  Parser parser(*this, errors);
  for (Tokenizer lines(file, "\r\n"); const auto line = lines.Next();) TRY(parser.ReadLine(Trimmed(*line, kBlanks)));
  return kOk;
}

std::string_view Krb5Config::FirstKdc(std::string_view realm) const {
  for (const Krb5Realm& known : realms) {
    if (known.name.EqualsIgnoreCase(realm)) return known.kdc.At(0);
  }
  return {};
}

}  // namespace tamble
