// Puts every record a profile load changes back to its start-up state, so a
// test that loads profiles leaves nothing behind for the next one.
#pragma once

#include <gtest/gtest.h>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Drivers/Gamut/uBlackgen.h"

namespace zk350::test {

inline void RestoreColourStartUp() {
    InitProfileState();
    InitGamutGrids();
    InitColorConversions();
    CurrentGMA = TGMASettings{};  // the defaults keep the disabled flag as they find it
    InitGmaToolsFrontend();
    InitGcrPresets();
}

class ProfileStateTest : public ::testing::Test {
protected:
    void SetUp() override { RestoreColourStartUp(); }
    void TearDown() override { RestoreColourStartUp(); }
};

}  // namespace zk350::test
