// The outside program's own index set, named like one of the library's headers.
#pragma once

#include <vector>

using MyAppIndexSet = std::vector<int>;
