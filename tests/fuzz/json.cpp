// A path, a line feed and a document. Neither splitting the document nor building a tree may change its events or
// its error.

#include "support/document_events.h"

using namespace tamble;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const SplitText parts = SplitAtChar(AsText({data, size}), '\n');
  LoggedJson tree;
  LoggedJson stream;
  tree.BuildDOM = tree.RawContainerText = true;
  tree.ValueCleanup = stream.ValueCleanup = size % 4;
  if (ParseInPieces(tree, parts.after) != ParseInPieces(stream, parts.after, 1) || tree.events != stream.events ||
      tree.ErrorText() != stream.ErrorText())
    std::abort();

  // The second time, a relative path starts at a selection.
  for (int i = 0; i < 2 && tree.HasXPath(parts.before); ++i) {
    ByteBuffer().AppendAll({tree.XPath(), tree.SelectedNodeName(), tree.SelectedNodeValue()}).Ignore();
  }
  return 0;
}
