// Every decoder of the framework gets the same text. What decodes as Unicode must encode back to it.

#include "framework/base64.h"
#include "framework/date_format.h"
#include "framework/hex.h"
#include "framework/idna.h"
#include "framework/tokenizer.h"
#include "framework/unicode.h"

using namespace tamble;

// Runs the decoders one after another on the same bytes through one shared buffer, which is
// refilled before each in-place conversion. Their results are ignored except for the UTF-16 round
// trip, which aborts on a mismatch.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ByteView input(data, size);
  const std::string_view text = AsText(input);
  ByteBuffer out;

  for (const bool flag : {false, true}) {
    if (out.Assign(input).Ok()) Base64DecodeInPlace(out, {.urlSafe = flag, .strict = flag}).Ignore();
  }
  bool isText = IsBase64Text(text);
  Base64DecodeIfText(out, input, isText).Ignore();
  AssignDecodedPem(out, "BEGIN", input).Ignore();
  AppendFromHex(out, text).Ignore();
  AppendIdnHost(out, text).Ignore();

  // Input that the first conversion rejects is skipped. Once it is accepted, failing to convert
  // back is as fatal as a difference.
  if (out.Assign(input).Ok() && Utf8ToUtf16Be(out).Ok() && (Utf16BeToUtf8(out).Failed() || !out.Equals(input)))
    std::abort();
  if (out.Assign(input).Ok()) Utf16LeToUtf8(out).Ignore();

  // The '|' parts the pattern from the date. A date that does not parse is formatted as time 0,
  // which is 1970-01-01.
  const SplitText date = SplitAtCharOutsideQuotes(text, '|');
  const DateFields fields = UnixMsToDateFields(ParseDateTime(date.after, date.before).value_or(0));
  FormatDateTime(out, date.before, fields).Ignore();

  PackedStringList list;
  SplitString(list, date.after, SplitHeaderLine(text).before, EmptyPieces::kKeep).Ignore();
  return 0;
}
