#pragma once

#include "framework/component.h"
#include "framework/platform/windows.h"

namespace tamble {

/// A message-only window whose messages go to the OnMessage of one component.
class HiddenWindow {
 public:
  static void Register(HINSTANCE module);
  static void Unregister();

  explicit HiddenWindow(Component& owner) : owner(owner) {}
  HiddenWindow(const HiddenWindow&) = delete;
  HiddenWindow& operator=(const HiddenWindow&) = delete;
  ~HiddenWindow();

  /// Creates the window unless there is one. Handle() stays null when Windows refuses.
  void Create();
  HWND Handle() const { return handle; }

  /// Takes every queued `message` for this window out of the queue.
  void Discard(uint32_t message) const;

 private:
  static LRESULT CALLBACK SocketWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  Component& owner;
  HWND handle = nullptr;
};

}  // namespace tamble
