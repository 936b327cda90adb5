/*
 * Checks the HPACK codec in both directions against byte strings written in hex. Decoding runs
 * from FromHex through Hpack::DecodeHeaderBlock into a DecodedBlock, encoding from a field list
 * through Hpack::EncodeHeaderBlock back to hex. The HpackTable is the state that carries over:
 * blocks that share one must keep their order, because a later block may name entries that an
 * earlier one added. Cases that must not influence one another take a new table.
 */
#include "net/http2/hpack.h"

#include "support/test.h"

namespace tamble {
namespace {

// The table comes by reference and outlives the call, so a second call can refer to fields that
// the first one indexed.
std::string Encoded(std::initializer_list<HpackField> fields, HpackTable& table, Hpack::EncodingOptions options = {}) {
  HpackEntryList list;
  for (const HpackField field : fields) REQUIRE_OK(AppendField(field, list));
  ByteBuffer block;
  REQUIRE_OK(Hpack::EncodeHeaderBlock(list, options, table, block));
  return ToHex(block);
}

struct Example {
  const char* block;
  const char* fields;
  // The dynamic table's size once this block is decoded. An entry counts its name, its value and
  // 32 bytes more: custom-key: custom-header gives 10 + 13 + 32 = 55. A field that is not indexed
  // adds nothing.
  size_t tableSize;
};

/// RFC 7541, C.2 to C.6. The blocks of each row share a table.
const std::vector<std::vector<Example>> kExamples = {
    {{"400a637573746f6d2d6b65790d637573746f6d2d686561646572", "custom-key: custom-header\n", 55}},
    {{"040c2f73616d706c652f70617468", ":path: /sample/path\n", 0}},
    {{"100870617373776f726406736563726574", "password: secret\n", 0}},
    {{"82", ":method: GET\n", 0}},
    {{"828684410f7777772e6578616d706c652e636f6d",
      ":method: GET\n:scheme: http\n:path: /\n:authority: www.example.com\n", 57},
     {"828684be58086e6f2d6361636865",
      ":method: GET\n:scheme: http\n:path: /\n:authority: www.example.com\ncache-control: no-cache\n", 110},
     {"828785bf400a637573746f6d2d6b65790c637573746f6d2d76616c7565",
      ":method: GET\n:scheme: https\n:path: /index.html\n:authority: www.example.com\ncustom-key: custom-value\n",
      164}},
    {{"828684418cf1e3c2e5f23a6ba0ab90f4ff", ":method: GET\n:scheme: http\n:path: /\n:authority: www.example.com\n", 57},
     {"828684be5886a8eb10649cbf",
      ":method: GET\n:scheme: http\n:path: /\n:authority: www.example.com\ncache-control: no-cache\n", 110},
     {"828785bf408825a849e95ba97d7f8925a849e95bb8e8b4bf",
      ":method: GET\n:scheme: https\n:path: /index.html\n:authority: www.example.com\ncustom-key: custom-value\n",
      164}},
    {{"4803333032580770726976617465611d4d6f6e2c203231204f637420323031332032303a31333a323120474d546e17687474"
      "70733a2f2f7777772e6578616d706c652e636f6d",
      ":status: 302\ncache-control: private\ndate: Mon, 21 Oct 2013 20:13:21 GMT\nlocation: https://www.example.com\n",
      222},
     {"4803333037c1c0bf",
      ":status: 307\ncache-control: private\ndate: Mon, 21 Oct 2013 20:13:21 GMT\nlocation: https://www.example.com\n",
      222},
     {"88c1611d4d6f6e2c203231204f637420323031332032303a31333a323220474d54c05a04677a69707738666f6f3d4153444a"
      "4b48514b425a584f5157454f50495541585157454f49553b206d61782d6167653d333630303b2076657273696f6e3d31",
      ":status: 200\ncache-control: private\ndate: Mon, 21 Oct 2013 20:13:22 GMT\nlocation: "
      "https://www.example.com\ncontent-encoding: gzip\nset-cookie: foo=ASDJKHQKBZXOQWEOPIUAXQWEOIU; max-age=3600; "
      "version=1\n",
      215}},
    {{"488264025885aec3771a4b6196d07abe941054d444a8200595040b8166e082a62d1bff6e919d29ad171863c78f0b97c8e9ae"
      "82ae43d3",
      ":status: 302\ncache-control: private\ndate: Mon, 21 Oct 2013 20:13:21 GMT\nlocation: https://www.example.com\n",
      222},
     {"4883640effc1c0bf",
      ":status: 307\ncache-control: private\ndate: Mon, 21 Oct 2013 20:13:21 GMT\nlocation: https://www.example.com\n",
      222},
     {"88c16196d07abe941054d444a8200595040b8166e084a62d1bffc05a839bd9ab77ad94e7821dd7f2e6c7b335dfdfcd5b3960"
      "d5af27087f3672c1ab270fb5291f9587316065c003ed4ee5b1063d5007",
      ":status: 200\ncache-control: private\ndate: Mon, 21 Oct 2013 20:13:22 GMT\nlocation: "
      "https://www.example.com\ncontent-encoding: gzip\nset-cookie: foo=ASDJKHQKBZXOQWEOPIUAXQWEOIU; max-age=3600; "
      "version=1\n",
      215}},
};

TEST_CASE("HPACK decodes the examples of its standard") {
  for (const std::vector<Example>& row : kExamples) {
    HpackTable table;
    // The limit has to be in place before the first block, since under the default of 4096 nothing
    // would be evicted and the sizes would differ.
    if (row[0].tableSize == 222) table.SetLimit(256);  // The answers show eviction.
    for (const Example& example : row) {
      Hpack::DecodedBlock decoded;
      REQUIRE_OK(Hpack::DecodeHeaderBlock(FromHex(example.block), table, decoded));
      ByteBuffer lines;
      for (const HpackEntry& entry : decoded.fields) REQUIRE_OK(lines.AppendAll({entry.name, ": ", entry.value, '\n'}));
      CHECK_EQ(lines.Text(), example.fields);
      CHECK_EQ(table.DynamicSize(), example.tableSize);
    }
  }
}

TEST_CASE("HPACK refuses malformed blocks") {
  // With an empty table, 0xbe asks for index 62, one past the 61 static entries. The integer ff
  // 83ffffff0f is 127 + 4294967171 = 2^32 + 2, which 32 bits would turn into 2, the valid index of
  // :method: GET. The update 3f e21f is 31 + 98 + 31 * 128 = 4097. In the case of the large entry,
  // the limit is 32 and the entry needs 10 + 1 + 32 = 43, so it is not kept and 0xbe finds
  // nothing.
  const std::pair<const char*, const char*> kCases[] = {
      {"index 0", "80"},
      {"index past the table", "be"},
      {"name index past the table", "7e 00"},
      {"size update after a field", "82 20"},
      {"size update between fields", "20 82 3fe11f 82"},
      {"entry larger than the table", "3f01 41 0161 be"},
      {"size update above 4096", "3f e21f"},
      {"cut integer", "ff 80"},
      {"integer that wraps to 2", "ff 83ffffff0f"},
      {"endless integer", "0f 808080808000 00"},
      {"missing value", "41"},
      {"cut string", "41 05 6162"},
      {"padding with a zero", "41 81 1e"},
      {"a whole byte of padding", "41 83 1c64ff"},
      {"the end-of-string symbol", "41 84 ffffffff"},
  };
  for (const auto& test : kCases) {
    INFO(std::string(test.first));
    HpackTable table;
    Hpack::DecodedBlock decoded;
    CHECK_EQ(Hpack::DecodeHeaderBlock(FromHex(test.second), table, decoded), kHttp2CompressionError);
  }
}

TEST_CASE("HPACK takes size updates before the first field of a block, and evicts for them") {
  HpackTable table;
  Hpack::DecodedBlock decoded;
  REQUIRE_OK(Hpack::DecodeHeaderBlock(FromHex("41 0161"), table, decoded));
  CHECK_EQ(table.DynamicSize(), 43);
  // The two updates set the limit to 0 and back to 4096. The first must take effect by itself:
  // applying only the last would keep the 43-byte entry, and 0xbe would still decode below.
  REQUIRE_OK(Hpack::DecodeHeaderBlock(FromHex("20 3fe11f 82"), table, decoded));
  CHECK_EQ(table.DynamicSize(), 0);
  CHECK_EQ(decoded.sizeUpdates.Count(), 2);
  CHECK_EQ(Hpack::DecodeHeaderBlock(FromHex("be"), table, decoded), kHttp2CompressionError);
}

TEST_CASE("HPACK indexes what it sends, but for the listed names") {
  HpackTable table;
  CHECK_EQ(Encoded({{":method", "GET"}, {"accept", "abc"}, {"accept", "abc"}}, table), "8253821c64be");
  const Hpack::EncodingOptions options{.huffman = false, .namesWithoutIndexing = "X , Authorization"};
  // The listed names match without regard to case or to the blanks around the comma. 0f08 is name
  // index 15 + 8 = 23 as a literal without indexing, and x is spelled out after 00. Neither enters
  // the table, so accept: abc from the call above is still index 62, 0xbe.
  CHECK_EQ(Encoded({{"authorization", "a"}, {"x", "b"}, {"accept", "abc"}}, table, options), "0f0801610001780162be");
}

TEST_CASE("HPACK announces the lowest and the last limit once") {
  HpackTable table;
  table.SetLimit(4096);
  CHECK_EQ(Encoded({{"accept", "aa"}}, table), "538218ff");
  table.SetLimit(10);
  table.SetLimit(1337);
  // 2a announces 10 and 3f9a0a announces 31 + 26 + 10 * 128 = 1337. The peer must hear of the 10
  // as well, because it evicted the 40-byte entry, which is why accept is sent in full again.
  CHECK_EQ(Encoded({{"accept", "aa"}}, table), "2a3f9a0a538218ff");
  CHECK_EQ(Encoded({{"accept", "aa"}}, table), "be");
}

}  // namespace
}  // namespace tamble
