// A program linked once per value that its source fixes at link time (a blend mode, a number of
// taps), so that the compiler folds away what a uniform would leave to every pixel: a chain of
// branches or a loop on a uniform runs each path where branches run masked (llvmpipe, many mobile
// GPUs). Before each draw the variant the draw needs becomes the program; the variants are
// deleted here, on the context current when they were made.
#pragma once

#include <map>
#include <string>

#include "gl/GLProgram.h"

namespace eagl {
struct Context;
}

class VariantProgram : public GLProgram {
public:
    VariantProgram();
    ~VariantProgram() override;
    void init() override { useVariant(); }
    int draw(DrawParams* params) override;

protected:
    // The key of the variant the next draw needs.
    virtual int variantKey() const = 0;
    // Links the variant of `key`: a program handle, or -1 when it cannot be linked.
    virtual int linkVariant(int key) const = 0;
    // The variant of `key`, linked the first time it is asked for.
    int programFor(int key);

private:
    void useVariant();

    std::map<int, int> mPrograms;
    eagl::Context* mOwner = nullptr;
};

// `source` with its declaration "uniform int <name>;" made a constant of `value`; unchanged when
// it has no such declaration.
std::string withConstant(const std::string& source, const std::string& name, int value);
