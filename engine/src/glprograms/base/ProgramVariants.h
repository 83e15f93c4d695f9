// Programs of one class linked once per value that their source fixes at link time (a blend
// mode, a number of taps), so that the compiler folds away what a uniform would leave to every
// pixel: a chain of branches or a loop on a uniform runs each path where branches run masked
// (llvmpipe, many mobile GPUs). The owning GLProgram makes the variant in use its program handle
// and sets that to -1 in its destructor: the variants are deleted here, on the context current
// when they were made.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace eagl {
struct Context;
}

class ProgramVariants {
public:
    ProgramVariants();
    ~ProgramVariants();
    ProgramVariants(const ProgramVariants&) = delete;
    ProgramVariants& operator=(const ProgramVariants&) = delete;

    // The program for `key`, linked by `link` (a program handle, -1 on failure) the first time.
    int programFor(int key, const std::function<int()>& link);
    // Makes it the owner's program: its handle, and its locations cache emptied on a change.
    void use(int key, const std::function<int()>& link, int* programHandle, std::map<std::string, int>* locations);

private:
    std::map<int, int> mPrograms;
    eagl::Context* mOwner = nullptr;
};

// `source` with its declaration "uniform int <name>;" made a constant of `value`; unchanged when
// it has no such declaration.
std::string withConstant(const std::string& source, const std::string& name, int value);
