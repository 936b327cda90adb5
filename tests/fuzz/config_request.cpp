// Each line is a Config request. None of the settings reached from here touches a file.

#include "framework/compression/archive.h"
#include "framework/tokenizer.h"

using namespace tamble;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Archive archive;
  for (Tokenizer lines(AsText({data, size}), "\n"); const auto line = lines.Next();) {
    std::string_view result;
    if (archive.RunConfig(*line, result).Ok()) archive.RunConfig(result).Ignore();
  }
  return 0;
}
