#pragma once
// Readable names for table cases that carry a `name` text: the test's name
// made of it, and the value as gtest prints it in a failure or a listing.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

template <class Case>
std::string CaseTestName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name + "_" + std::to_string(info.index);
}

// PrintTo found by argument lookup for a case type of the calling file.
#define NAMED_CASE_PRINTS_ITS_NAME(Case) \
    [[maybe_unused]] void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.name << '"'; }
