#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "bass/output.h"

namespace bass {

// Opens a sound server's own output; nothing when that server does not answer.
using ServerOpener = std::function<std::optional<OpenedOutput>()>;

// The output of the first of `servers` that answers, in their order, else what `fallback`
// opens. A server that came back after its turn and before a later output opened would be
// passed over for as long as that output works, so the servers before it are asked once
// more and the first whose output works now is kept instead.
OpenedOutput open_preferred_output(const std::vector<ServerOpener>& servers,
                                   const std::function<OpenedOutput()>& fallback);

}  // namespace bass
