#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sound_servers.h"

namespace sink_bench {

// The main of a benchmark that runs on private sound servers:
//   NAME [pulseaudio|pipewire|both] [COUNT]
// runs `measure(kind, count)` on the server named (both when none is) where it is installed,
// with `count` from the second argument, at least `fewest`, `usual` unless told. 0 when every
// run went through.
template <typename Measure>
int run_on_chosen_servers(int argc, char** argv, int usual, int fewest, Measure measure) {
  const std::string which = argc > 1 ? argv[1] : "both";
  if (which != "pulseaudio" && which != "pipewire" && which != "both") {
    std::fprintf(stderr, "usage: %s [pulseaudio|pipewire|both] [count, at least %d]\n", argv[0],
                 fewest);
    return 2;
  }
  const int count = argc > 2 ? std::max(fewest, std::atoi(argv[2])) : usual;
  bool ok = true;
  for (const test_pulse::SoundServerKind* kind : {&test_pulse::pulseaudio, &test_pulse::pipewire}) {
    if (which != "both" && which != (kind == &test_pulse::pulseaudio ? "pulseaudio" : "pipewire")) {
      continue;
    }
    if (!kind->installed()) {
      std::fprintf(stderr, "%s is not installed\n", kind->name);
      ok = false;
      continue;
    }
    ok = measure(*kind, count) && ok;
  }
  return ok ? 0 : 1;
}

}  // namespace sink_bench
