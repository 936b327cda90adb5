#include "framework/file_name.h"

namespace tamble {

FileName FileName::Narrow(std::string_view name) {
  FileName result;
  if (!Contains(name, '\0')) result.narrow.AssignString(name).Ignore();
  return result;
}

FileName FileName::Wide(std::string_view name, uint32_t codePage) {
  FileName result = Narrow(name);
  if (result.wide.SetAndWiden(result.narrow.Text(), codePage).Failed()) result.Clear();
  return result;
}

}  // namespace tamble
