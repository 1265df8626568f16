// The order of the inks in every table, row, plane and lookup result.
#pragma once

namespace zk350 {

// Black, cyan, magenta, yellow, orange, green, red, blue.
enum InkIndex : int { InkK = 0, InkC, InkM, InkY, InkO, InkG, InkR, InkB, InkCount };

}  // namespace zk350
