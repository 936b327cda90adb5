#pragma once

#include "cert/der/asn1_node.h"
#include "framework/object_array.h"

namespace tamble {

/// Appends a record for each child of a SEQUENCE OF or a SET OF, up to the first that `read` refuses.
template <class Record>
Status ReadAsn1List(ByteView element, Status (&read)(ByteView, Record&), ObjectArray<Record>& records) {
  Asn1Node list;
  TRY(list.Parse(element));
  for (const BerElement& child : list) {
    Record* record = records.AppendNew();
    TRY(record != nullptr ? read(child.Bytes(), *record) : kOutOfMemory);
  }
  return kOk;
}

}  // namespace tamble
