#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace tamble {

/// A new, empty directory that is removed with all it holds.
class TemporaryDirectory {
 public:
  TemporaryDirectory() { std::filesystem::create_directory(path); }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory() { std::filesystem::remove_all(path); }

  /// The path of something inside it.
  std::string operator/(std::string_view name) const { return path.string() + '/' + std::string(name); }

  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tamble-" + std::to_string(std::random_device()()));
};

}  // namespace tamble
