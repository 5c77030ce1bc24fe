/*
 * Checks the shipped data folder once, on the first call, and keeps the result in a function-local
 * static.
 */
#include "support/shipped_tower.h"

#include "check/tower_reader.h"

#include <string>

namespace testing_support {

const TowerCheck& shippedTowerCheck()
{
    static const TowerCheck check = checkTowerFolder(std::string(VERTIGON_SOURCE_DIR) + "/data");
    return check;
}

} // namespace testing_support
