#include "net/hidden_window.h"

namespace tamble {
namespace {

constexpr char kClassName[] = "__nvt_socket_wnd__";
constexpr int kExtraBytes = 12;
constexpr int kBackPointerIndex = 0;

HINSTANCE classModule = nullptr;

}  // namespace

void HiddenWindow::Register(HINSTANCE module) {
  classModule = module;
  const WNDCLASSA windowClass{.style = CS_GLOBALCLASS,
                              .lpfnWndProc = SocketWindowProc,
                              .cbWndExtra = kExtraBytes,
                              .hInstance = module,
                              .lpszClassName = kClassName};
  RegisterClassA(&windowClass);
}

void HiddenWindow::Unregister() { UnregisterClassA(kClassName, classModule); }

HiddenWindow::~HiddenWindow() {
  if (handle == nullptr) return;
  SetWindowLongPtrA(handle, kBackPointerIndex, 0);  // The owner is half destroyed, so no message may reach it.
  DestroyWindow(handle);
}

void HiddenWindow::Create() {
  if (handle != nullptr) return;
  handle = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, classModule, nullptr);
  if (handle != nullptr) SetWindowLongPtrA(handle, kBackPointerIndex, reinterpret_cast<LONG_PTR>(this));
}

void HiddenWindow::Discard(uint32_t message) const {
  MSG queued;
  while (handle != nullptr && PeekMessageA(&queued, handle, message, message, PM_REMOVE)) {
    // No filter keeps WM_QUIT out, and it belongs to the application.
    if (queued.message == WM_QUIT) return PostQuitMessage(static_cast<int>(queued.wParam));
  }
}

LRESULT CALLBACK HiddenWindow::SocketWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<HiddenWindow*>(GetWindowLongPtrA(window, kBackPointerIndex));
  if (self == nullptr || self->handle != window) return DefWindowProcA(window, message, wParam, lParam);
  return self->owner.OnMessage(message, wParam, lParam);
}

}  // namespace tamble
