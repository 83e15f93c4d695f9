// Reads SDK log files ("VuxLog.txt", "VuxLog.1.txt", ...) back to clear text on standard output.
//
//   vux_log_decode [--key KEY] FILE...
//
// The key defaults to the one this build scrambles with.
#include "log/LogScramble.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::string key = quon::sdkLogScrambleKey();
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--key") == 0 && i + 1 < argc) {
            key = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 ||
                   std::strcmp(argv[i], "--key") == 0) {
            std::fprintf(stderr, "usage: %s [--key KEY] FILE...\n", argv[0]);
            return 2;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s [--key KEY] FILE...\n", argv[0]);
        return 2;
    }

    int status = 0;
    for (const char* file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot open %s\n", argv[0], file);
            status = 1;
            continue;
        }
        const std::string scrambled((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string clear = quon::decodeSdkLog(scrambled, key);
        std::cout.write(clear.data(), static_cast<std::streamsize>(clear.size()));
    }
    std::cout.flush();
    return status;
}
