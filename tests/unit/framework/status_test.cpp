#include "framework/status.h"

#include "support/test.h"

namespace tamble {
namespace {

// A failure of another area with the number of kFailed.
constexpr Status kOtherMinusOne(StatusArea::kTls, -1);

Status FirstFailure(Status first, Status second) {
  TRY(first);
  TRY(second);
  return kOk;
}

TEST_CASE("success is one value whatever the area, and a failure stops TRY") {
  CHECK_EQ(Status(StatusArea::kTls, 0), kOk);
  CHECK_EQ(Status(0), kOk);
  CHECK(Status(StatusArea::kHttp, 0).Ok());
  CHECK_EQ(FirstFailure(kOk, kOtherMinusOne), kOtherMinusOne);
  CHECK_NE(FirstFailure(kOk, kOtherMinusOne), kFailed);
  CHECK_EQ(FirstFailure(kFailed, kOtherMinusOne), kFailed);
  CHECK(FirstFailure(kOk, kOk).Ok());
}

TEST_CASE("a status is one 32-bit value that gives back the number and the area that made it") {
  static_assert(sizeof(Status) == sizeof(int32_t));
  // Codes that Windows gives keep their value, whatever their top bits: Win32, Windows Sockets, HRESULT, NTSTATUS.
  for (const uint32_t system : {5U, 10054U, 12045U, 0x80090308U, 0xC000A002U, 0x40000000U, 0xFFFFFFFFU}) {
    INFO(system);
    const Status status(static_cast<int32_t>(system));
    CHECK_EQ(status.Code(), static_cast<int32_t>(system));
    CHECK(status.Area() == StatusArea::kSystem);
    CHECK(status.Failed());
  }
  // Ours, at the ends of what an area can carry and where a number is also a system code.
  const struct {
    StatusArea area;
    int32_t code;
  } kOurs[] = {
      {StatusArea::kFramework, -1},
      {StatusArea::kPublicKey, -2},
      {StatusArea::kTls, Status::kSmallestCode},
      {StatusArea::kEllipticCurves, Status::kLargestCode},
      {StatusArea::kEllipticCurves, 0x90002},
      {StatusArea::kHttp, 10057},
  };
  for (const auto& ours : kOurs) {
    INFO(ours.code);
    const Status status(ours.area, ours.code);
    CHECK_EQ(status.Code(), ours.code);
    CHECK(status.Area() == ours.area);
    CHECK_NE(status, Status(ours.code));
    CHECK_NE(status, Status(ours.area == StatusArea::kTls ? StatusArea::kFramework : StatusArea::kTls, ours.code));
  }
  // A number computed at run time that an area cannot carry keeps its number, as a system code.
  volatile int32_t wide = Status::kLargestCode + 1;
  CHECK_EQ(Status(StatusArea::kPublicKey, wide), Status(wide));
  wide = Status::kSmallestCode - 1;
  CHECK_EQ(Status(StatusArea::kPublicKey, wide).Code(), Status::kSmallestCode - 1);
}

}  // namespace
}  // namespace tamble
