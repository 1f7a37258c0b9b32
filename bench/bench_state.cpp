// The simulator's state line with a settings file of many keys: it grows with the keys,
// no faster (each key used to be looked up in what was already written).
#include <benchmark/benchmark.h>

#include <string>

#include "apps/host/session.h"
#include "platform/settings_store.h"
#include "tests/log_capture.h"

namespace {

void BM_StateLineWithManySettings(benchmark::State& state) {
  const testlog::QuietLog quiet;
  qf::MemorySettings settings;
  for (int64_t k = 0; k < state.range(0); ++k) settings.setInt("key" + std::to_string(k), 1);
  host::Options options;
  options.level = 1;
  host::Session session(options);
  qf::Services services;
  services.settings = &settings;
  std::string error;
  if (!session.start(services, 0, error)) state.SkipWithError(error.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(session.stateJson());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StateLineWithManySettings)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity();

}  // namespace
