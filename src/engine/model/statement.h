// A statement of the procedure division that moves or compares data, as the program model
// holds it. The statement reader fills these; this is the place the model keeps for them.
#pragma once

#include <string>

#include "engine/model/data_item.h"

namespace datehunt {

struct Statement {
  std::string verb;  // "MOVE", "COMPUTE", ...
  SourcePlace where;
};

}  // namespace datehunt
