// Names of parameterised test cases made from their values, so a failing case names itself
// (test names take only letters, digits and underscores).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// A number as a name part: "-4" becomes "Minus4" and "0.5" becomes "0_5".
inline std::string namePart(double v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", v < 0 ? -v : v);
    std::string out = v < 0 ? "Minus" : "";
    for (const char* c = text; *c; ++c)
        out += (*c == '.' || *c == '+') ? '_' : *c;
    return out;
}

// The name generator of a suite whose case type has a nameOf(case) beside it; give the type
// a PrintTo that prints the same name, so the listing shows it instead of the case's bytes.
struct CaseName {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return nameOf(info.param);
    }
};
