#pragma once

#include "framework/component.h"

namespace tamble {

/// Puts a component's error back at the end of the scope, whatever the clean-up in between has done to it.
class KeptError {
 public:
  explicit KeptError(Component& component) : component(component), code(component.ErrorCode()) {
    text.AssignString(component.ErrorText()).Ignore();
  }
  KeptError(const KeptError&) = delete;
  KeptError& operator=(const KeptError&) = delete;
  ~KeptError() { component.SetError(code, text.Text()).Ignore(); }

 private:
  Component& component;
  Status code;
  ByteBuffer text;
};

}  // namespace tamble
