#pragma once
// While it lives, the per-user store can be neither read nor written (a folder
// stands where its file was, which stops root as well); afterwards the file
// is back as it was.

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Registry.h"

namespace zk350::test {

class ScopedBrokenStore {
public:
    ScopedBrokenStore() : path_(Registry::StorePath()) {
        hadFile_ = std::rename(path_.c_str(), (path_ + ".kept").c_str()) == 0;
        ::mkdir(path_.c_str(), 0700);
    }
    ~ScopedBrokenStore() {
        ::rmdir(path_.c_str());
        if (hadFile_) std::rename((path_ + ".kept").c_str(), path_.c_str());
    }
    ScopedBrokenStore(const ScopedBrokenStore&) = delete;
    ScopedBrokenStore& operator=(const ScopedBrokenStore&) = delete;

private:
    std::string path_;
    bool hadFile_ = false;
};

}  // namespace zk350::test
