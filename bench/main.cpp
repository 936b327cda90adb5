// Runs a program's benchmarks and prints each of ours beside its peer's.
//
// Name them "What is measured/ours" and "What is measured/PEER". Time is compared, unless they set a counter called
// "bytes", which then is.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& /*context*/) override { return true; }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      failed |= run.error_occurred;
      const std::string& name = run.run_name.function_name;
      const size_t slash = name.rfind('/');
      const auto bytes = run.counters.find("bytes");
      const bool isSize = bytes != run.counters.end();
      const double microseconds = run.cpu_accumulated_time / static_cast<double>(run.iterations) * 1e6;
      figures.push_back({name.substr(0, slash), name.substr(slash + 1), isSize ? bytes->second.value : microseconds,
                         isSize ? "bytes" : "us"});
    }
  }

  void Finalize() override {
    for (const Figure& ours : figures) {
      for (const Figure& peer : figures) {
        if (ours.who != "ours" || peer.who == "ours" || peer.what != ours.what) continue;
        std::printf("| %s | %.1f %s | %.1f %s (%s) | %.2f |\n", ours.what.c_str(), ours.value, ours.unit, peer.value,
                    peer.unit, peer.who.c_str(), ours.value / peer.value);
      }
    }
  }

  bool failed = false;

 private:
  struct Figure {
    std::string what;
    std::string who;
    double value;
    const char* unit;
  };

  std::vector<Figure> figures;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return reporter.failed ? 1 : 0;
}
