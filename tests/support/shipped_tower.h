#pragma once

#include "check/check_report.h"

namespace testing_support {

// The check of the project's shipped tower (its data/ folder), made the first time it is asked
// for and kept for the rest of the test program: checking the whole tower is the costliest
// step of the tests that climb it or read its route, and its answer cannot change while the
// program runs.
const TowerCheck& shippedTowerCheck();

} // namespace testing_support
