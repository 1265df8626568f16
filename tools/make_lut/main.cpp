// Writes a lookup-table file made from our simple ink model:
//   make_lut OUTPUT.LUT
#include <cstdio>
#include <exception>

#include "tools/make_lut/LutInkModel.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.LUT\n", argv[0]);
        return 2;
    }
    try {
        zk350::lutgen::WriteFileBytes(argv[1], zk350::lutgen::LutFileImage(zk350::lutgen::ModelInks));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
