/*
 * Turns two kinds of vector files into a flat list of cases, each with its own fields and a shared
 * map of inherited ones. Field names are put in lower case both when stored and when looked up,
 * while values stay as written. Wycheproof's JSON goes through a small recursive reader that works
 * its way along one view of the text; NIST files are read line by line. Files that cannot be read,
 * and files whose cases are missing, fail the test rather than let it pass with nothing checked.
 */
#include "support/vectors.h"

#include <cstdio>
#include <cstdlib>

namespace tamble {
namespace {

using Fields = TestVector::Fields;

// Wine finds a path that starts with a slash on the drive that maps the host's root.
constexpr char kCryptographyVectors[] = "/usr/lib/python3/dist-packages/cryptography_vectors/";

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = ToLowerAscii(c);
  return lower;
}

std::string ReadWholeFile(const std::string& path) {
  // Binary mode, because under Windows text mode could yield fewer bytes than the size measured
  // below.
  const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  REQUIRE_MESSAGE(file != nullptr, "cannot read ", path);
  std::fseek(file.get(), 0, SEEK_END);
  std::string contents(std::ftell(file.get()), '\0');
  std::rewind(file.get());
  REQUIRE_EQ(std::fread(contents.data(), 1, contents.size(), file.get()), contents.size());
  return contents;
}

// Reads well-formed JSON just far enough for Wycheproof, so that these tests do not rest on the library's own parser.
// Escapes stay as they are.
class WycheproofReader {
 public:
  WycheproofReader(std::string name, std::string_view text) : name(std::move(name)), rest(text) {}

  std::vector<TestVector> Read() {
    Fields file;
    ReadValue("", file);
    // The file states its own count, so a case that the reader lost is noticed here.
    REQUIRE_EQ(std::to_string(cases.size()), file["numberoftests"]);
    return std::move(cases);
  }

 private:
  // Nested names are joined with dots, so {"publicKey": {"modulus": "00ab"}} stores
  // "publickey.modulus". A name that comes twice keeps its last value, and so does an array of
  // plain values, as its elements share one path.
  void ReadValue(const std::string& path, Fields& fields) {
    if (Take('{')) {
      while (!Take('}')) ReadValue((path.empty() ? "" : path + ".") + Lower(ReadScalar()), fields);
    } else if (Take('[')) {
      while (!Take(']')) ReadElement(path, fields);
    } else {
      fields[path] = ReadScalar();
    }
  }

  void ReadElement(const std::string& path, Fields& fields) {
    if (path == "testgroups") {
      // The cases hold this same map while it is still being filled, so they also see group fields
      // that come after "tests".
      group = std::make_shared<Fields>();
      ReadValue("", *group);
    } else if (path == "tests") {
      Fields own;
      ReadValue("", own);
      // Must be built before `own` is moved away. The lookups with [] also add an empty field
      // where one is missing.
      std::string label = name + " #" + own["tcid"] + " " + own["comment"];
      cases.emplace_back(std::move(label), std::move(own), group);
    } else if (path == "flags") {
      // The lookup alone creates the field, with an empty value; `HasFlag` asks only whether it
      // exists.
      fields["flags." + Lower(ReadScalar())];
    } else {
      ReadValue(path, fields);
    }
  }

  std::string_view ReadScalar() {
    const bool quoted = Take('"');
    // A quoted scalar ends at the first quote that is not escaped, which is why a backslash skips
    // two characters. Numbers and words end at a delimiter; at the end of the text there is none,
    // which stops the loops above on input that was cut off.
    size_t end = quoted ? 0 : rest.find_first_of(",]} \r\n");
    while (quoted && rest.at(end) != '"') end += rest[end] == '\\' ? 2 : 1;
    if (!quoted && (end == 0 || end == kNotFound)) FAIL("malformed JSON in ", name);
    const std::string_view scalar = rest.substr(0, end);
    // `quoted` counts as 1 here and drops the closing quote too.
    rest.remove_prefix(end + quoted);
    return scalar;
  }

  // Skips separators even when the answer is false, so callers never meet a comma or colon between
  // tokens.
  bool Take(char c) {
    while (!rest.empty() && (IsWhitespace(rest[0]) || rest[0] == ',' || rest[0] == ':')) rest.remove_prefix(1);
    if (!rest.starts_with(c)) return false;
    rest.remove_prefix(1);
    return true;
  }

  std::string name;
  std::string_view rest;
  std::shared_ptr<Fields> group;
  std::vector<TestVector> cases;
};

}  // namespace

const std::string& TestVector::Text(std::string_view name) const {
  const std::string key = Lower(name);
  if (const auto field = own.find(key); field != own.end()) return field->second;
  if (!inherited->contains(key)) FAIL(label, " has no field ", key);
  return inherited->at(key);
}

std::vector<uint8_t> TestVector::Bytes(std::string_view name) const {
  const std::string& digits = Text(name);
  // Counts hex digits only, not other characters: "abc" becomes "0abc" and gives 0a bc.
  const bool odd = std::count_if(digits.begin(), digits.end(), IsHexDigit) % 2 != 0;
  return FromHex(odd ? "0" + digits : digits);
}

bool TestVector::Has(std::string_view name) const { return own.contains(Lower(name)); }

std::vector<TestVector> ReadWycheproof(const std::string& name) {
  const char* folder = std::getenv("TAMBLE_VECTORS");
  if (folder == nullptr || *folder == '\0') {
    MESSAGE("skipped ", name, ": TAMBLE_VECTORS is not set");
    return {};
  }
  // The reader keeps only a view of the contents; the temporary string lives until this whole
  // expression is done, and the cases hold copies.
  return WycheproofReader(name, ReadWholeFile(folder + ("/wycheproof/" + name))).Read();
}

std::vector<TestVector> ReadNistFile(const std::string& path) {
  // The added line break makes sure that an empty line follows the last case and closes it, even
  // if the file ends without one.
  const std::string contents = ReadCryptographyVectorsFile(path) + "\n";
  std::vector<TestVector> cases;
  Fields latest;
  Fields own;
  size_t number = 0;
  for (SplitText split{.after = contents, .found = true}; split.found; ++number) {
    split = SplitAtChar(split.after, '\n');
    const std::string_view line = Trimmed(split.before);
    if (line.starts_with('#')) continue;
    const bool isHeader = line.starts_with('[');
    if ((line.empty() || isHeader) && !own.empty()) {
      cases.emplace_back(path + ":" + std::to_string(number), std::exchange(own, {}), std::make_shared<Fields>(latest));
    }
    if (line.empty()) continue;

    const std::string_view text = isHeader ? Trimmed(line, "[]") : line;
    const SplitText field = SplitAtChar(text, '=');
    const std::string name = Lower(Trimmed(field.before));
    latest[name] = Trimmed(field.after);
    // "[mod = 2048]" sets "mod" to "2048" and "section" to "mod = 2048", but only in `latest`, so
    // `Has` does not report them.
    if (isHeader) {
      latest["section"] = text;
    } else {
      own[name] = latest[name];
    }
  }
  REQUIRE_MESSAGE(!cases.empty(), path, " has no cases");
  return cases;
}

std::string ReadCryptographyVectorsFile(const std::string& path) { return ReadWholeFile(kCryptographyVectors + path); }

}  // namespace tamble
