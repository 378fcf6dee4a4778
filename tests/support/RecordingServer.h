// Watching the save points: every registered save-file server is wrapped so that each save notes
// its key, in call order, before it goes on to the real server.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

using Keys = std::vector<std::string>;

// Wraps the registry's servers of the current run; `log` must outlive the run.
void RecordSaves(Keys& log);

}  // namespace testing_support
