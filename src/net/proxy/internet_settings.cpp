#include "net/proxy/internet_settings.h"

#include "framework/platform/registry_key.h"
#include "net/proxy_exceptions.h"

namespace tamble {
namespace {

Status OpenSettings(RegistryKey& key) {
  ByteBuffer path;
  TRY(path.AssignString(R"(Software\Microsoft\Windows\CurrentVersion\Internet Settings)"));
  return key.Open(HKEY_CURRENT_USER, path, KEY_QUERY_VALUE);
}

bool IsProxyEnabled(const RegistryKey& key) {
  uint8_t value[sizeof(DWORD)] = {};
  DWORD type = 0;
  DWORD size = 0;
  return key.Query("ProxyEnable", value, type, size).Ok() && LoadLE(value) != 0;
}

}  // namespace

ByteBuffer ReadSystemProxyList() {
  RegistryKey key;
  RegistryText list;
  if (OpenSettings(key).Ok() && IsProxyEnabled(key)) key.ReadText("ProxyServer", list).Ignore();
  return std::move(list.utf8);
}

bool IsProxyBypassed(std::string_view host, int32_t port, std::string_view scheme) {
  RegistryKey key;
  RegistryText list;
  return OpenSettings(key).Ok() && key.ReadText("ProxyOverride", list).Ok() &&
         ProxyExceptionMatch(list.utf8.Text(), host, port, scheme);
}

}  // namespace tamble
