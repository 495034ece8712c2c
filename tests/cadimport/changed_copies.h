// What the reader tests that read changed copies of their fixtures share: a temporary folder of
// the test's own and the writing of a copy (a fixture's text as the test changed it) into it.
#pragma once

#include "temp_folder.h"

#include <fstream>
#include <string>

namespace ktv::test
{

class ChangedCopies
{
protected:
    // The path of a file `name` of the folder, holding `text`.
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = (dir.path() / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    TempFolder dir;
};

} // namespace ktv::test
