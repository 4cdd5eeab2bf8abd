#pragma once
// How the small programs answer a request for their usage and a wrong call.
// --help or -h anywhere among the arguments is a request, never a file name;
// it is answered before the program needs a display or touches a file.
#include <cstdio>
#include <cstring>

namespace tool {

inline bool AskedForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

// The usage on standard output; the program's exit code.
inline int Help(const char* usage)
{
    std::fputs(usage, stdout);
    return 0;
}

// The usage on standard error, for a call the program cannot run.
inline int WrongUse(const char* usage)
{
    std::fputs(usage, stderr);
    return 2;
}

// Another option than the program knows is a wrong call, not a name.
inline bool HasUnknownOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-' && argv[i][1] != '\0')
            return true;
    return false;
}

} // namespace tool
