// Writes the sample profile and its lookup-table file into a folder:
//   make_profile FOLDER NAME      (makes FOLDER/NAME.icc and FOLDER/NAME.LUT)
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "Platform/Paths.h"
#include "tools/make_profile/SampleProfile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER NAME\n", argv[0]);
        return 2;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        zk350::sample::WriteSampleProfile(zk350::WithTrailingSlash(argv[1]), argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
