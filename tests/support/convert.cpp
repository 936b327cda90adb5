// Runs the library's conversions for tests/system/test_framework.py, test_documents.py and test_hpack.py.
// Each line of input is a conversion's name and hex digits; each line of output is hex digits, or "error".

#include <iostream>
#include <map>

#include "framework/base64.h"
#include "framework/byte_stream.h"
#include "framework/compression/stream_compressor.h"
#include "framework/date_format.h"
#include "framework/hex.h"
#include "framework/idna.h"
#include "framework/percent_encoding.h"
#include "framework/unicode.h"
#include "net/http2/hpack.h"
#include "support/document_events.h"

namespace tamble {
namespace {

constexpr std::string_view kDatePattern = "ddd yyyy-MM-dd HH:mm:ss.fff";

using Conversion = Status (*)(const ByteBuffer& in, ByteBuffer& out);

Status FromUtf16Be(const ByteBuffer& in, ByteBuffer& out) {
  TRY(out.Assign(in));
  return Utf16BeToUtf8(out);
}

Status Gzip(const ByteBuffer& in, ByteBuffer& out) {
  StreamCompressor compressor;
  compressor.OutputFormat = StreamCompressor::Format::kGzip;
  ByteView packed;
  TRY(compressor.CompressChunk(in, true, packed));
  return out.Assign(packed);
}

Status WriteDate(const ByteBuffer& in, ByteBuffer& out) {
  return FormatDateTime(out, kDatePattern, UnixMsToDateFields(ParseInt64(in.Text())));
}

Status ReadDate(const ByteBuffer& in, ByteBuffer& out) {
  const auto time = ParseDateTime(in.Text(), kDatePattern);
  return time ? out.AssignInt64(*time) : kFailed;
}

/// The input is a path, a line feed and a document. The output is the selected text or, without a path, the events.
template <class Document>
Status Query(const ByteBuffer& in, ByteBuffer& out) {
  const SplitText request = SplitAtChar(in.Text(), '\n');
  constexpr bool kIsXml = std::is_same_v<Document, LoggedXml>;
  Document document;
  if constexpr (kIsXml) {
    document.parser.BuildDOM = document.parser.PreserveWhitespace = true;
  } else {
    document.BuildDOM = document.RawContainerText = true;
    document.ValueCleanup = JsonOptions::kStripQuotes | JsonOptions::kDecodeEscapes;
  }
  TRY(document.RunConfig("CodePage=65001"));
  TRY(ParseInPieces(document, request.after));
  if (request.before.empty()) return out.AssignString(document.events);
  TRY(document.SetXPath(request.before));
  if constexpr (kIsXml) {
    return out.AssignString(document.Selected().ElementText());
  } else {
    return out.AssignString(document.SelectedNodeValue());
  }
}

// Header blocks. A field is its name and its value, each behind a 16-bit length. The table lasts for the whole run.

Status DecodeHeaders(const ByteBuffer& in, ByteBuffer& out) {
  static HpackTable table;
  Hpack::DecodedBlock block;
  TRY(Hpack::DecodeHeaderBlock(in, table, block));
  ByteStream fields;
  for (const HpackEntry& entry : block.fields) {
    TRY(fields.WriteVector16(entry.name));
    TRY(fields.WriteVector16(entry.value));
  }
  return out.Assign(fields.View());
}

/// The table's limit comes before the fields.
Status EncodeHeaders(const ByteBuffer& in, ByteBuffer& out) {
  static HpackTable table;
  ByteReader reader(in);
  uint16_t limit = 0;
  TRY(reader.ReadUInt16(limit));
  table.SetLimit(limit);
  HpackEntryList fields;
  for (ByteView name, value; reader.ReadVector16(name).Ok() && reader.ReadVector16(value).Ok();) {
    TRY(AppendField({AsText(name), AsText(value)}, fields));
  }
  return Hpack::EncodeHeaderBlock(fields, {.namesWithoutIndexing = "secret"}, table, out);
}

const std::map<std::string, Conversion> kConversions = {
    {"base64", [](const ByteBuffer& in, ByteBuffer& out) { return AppendBase64(out, in); }},
    {"base64url", [](const ByteBuffer& in, ByteBuffer& out) { return AppendBase64(out, in, {.urlSafe = true}); }},
    {"percent", [](const ByteBuffer& in, ByteBuffer& out) { return AppendUrlEncoded(out, in.Text(), "-._~"); }},
    {"idna", [](const ByteBuffer& in, ByteBuffer& out) { return AppendIdnHost(out, in.Text()); }},
    {"to-utf16", [](const ByteBuffer& in, ByteBuffer& out) { return ConvertUtf8ToUtf16Le(out, in); }},
    {"from-utf16", FromUtf16Be},
    {"gzip", Gzip},
    {"from-hpack", DecodeHeaders},
    {"to-hpack", EncodeHeaders},
    {"xml", Query<LoggedXml>},
    {"json", Query<LoggedJson>},
    {"write-date", WriteDate},
    {"read-date", ReadDate},
};

}  // namespace
}  // namespace tamble

int main() {
  using namespace tamble;
  for (std::string line; std::getline(std::cin, line);) {
    const SplitText request = SplitAtChar(line, ' ');
    ByteBuffer in;
    ByteBuffer out;
    const bool converted = AppendFromHex(in, request.after).Ok() &&
                           kConversions.at(std::string(request.before))(in, out).Ok() &&
                           HexEncodeInPlace(out, true).Ok();
    std::cout << (converted ? out.Text() : "error") << '\n';
  }
}
