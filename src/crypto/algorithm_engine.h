#pragma once

#include "framework/status.h"

namespace tamble {

/// What the engine slot of a CryptoComponent owns: one algorithm, from one provider.
class AlgorithmEngine {
 public:
  AlgorithmEngine() = default;
  AlgorithmEngine(const AlgorithmEngine&) = delete;
  AlgorithmEngine& operator=(const AlgorithmEngine&) = delete;
  virtual ~AlgorithmEngine() = default;

  /// Hashes and MACs start a new message, key engines forget their key, and the others do nothing.
  virtual Status Reset() { return kOk; }
};

}  // namespace tamble
