// The input is a URL and, behind its first line feed, a Location. Neither may give a target that breaks a request line.

#include <cstdlib>

#include "net/log_masking.h"
#include "net/url.h"

namespace tamble {
namespace {

ResolvedUrl Resolve(std::string_view text, const UrlParts& base, UrlOptions options) {
  ResolvedUrl url;
  ByteBuffer masked;
  if (ResolveURL(text, base, options, url).Failed() || AppendMaskedUrl(text, masked).Failed()) std::abort();
  const std::string_view target = url.URLPath.Text();
  if (!target.starts_with('/') || HasBlankOrControl(target) || Contains(target, '#')) std::abort();
  return url;
}

}  // namespace
}  // namespace tamble

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tamble;
  const SplitText texts = SplitAtChar(AsText({data, size}), '\n');
  const bool encodePath = size % 2 != 0, encodeQuery = size % 4 > 1;
  const ResolvedUrl first = Resolve(texts.before, {}, {false, encodePath, encodeQuery});
  Resolve(texts.after, first, {true, encodePath, encodeQuery});
  return 0;
}
