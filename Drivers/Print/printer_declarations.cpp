/*
 * Looks up an ink-set number in a fixed table of names, where "?" fills the numbers without a name
 * and a number outside the table gives an empty view.
 */
#include "Drivers/Print/printer_declarations.h"

namespace zk350 {

const std::array<std::string_view, InkSetNameCount> InkSetNames = {
    "CMYK",           "CMYK_OrGr", "CMYK_LCLM", "CMYK_OrGr_LCLM", "CMYK_LCLM_MCMM",
    "CMYK_OrGrRB",    "?",         "?",         "?",              "?",
    "MONO",           "RGB",       "?"};

std::string_view InkSetName(int32_t InkSet) {
    if (InkSet < 0 || InkSet >= InkSetNameCount) return {};
    return InkSetNames[static_cast<size_t>(InkSet)];
}

}  // namespace zk350
