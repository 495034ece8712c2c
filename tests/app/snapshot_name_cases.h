// Names given for a snapshot and the file each names, or why it names none: the same for a name
// typed in the chooser or the rename dialog and one an automation client passes.
#pragma once

#include <string>
#include <vector>

namespace ktv::test
{

enum class SnapshotNameRefusal {
    None,
    IllegalCharacter, // the forbidden-characters warning
    NoName, // nothing before the first dot: asked for a name
};

struct SnapshotNameCase {
    std::string name;
    std::string file; // written or renamed to; empty when the name is refused
    SnapshotNameRefusal refusal = SnapshotNameRefusal::None;
};

inline const std::vector<SnapshotNameCase>& snapshotNameCases()
{
    using R = SnapshotNameRefusal;
    static const std::vector<SnapshotNameCase> cases = {
        { "a..b", "a.kta" },
        { "a.b.c", "a.kta" },
        { "a\\b", "", R::IllegalCharacter },
        { "a/b", "", R::IllegalCharacter },
        { "../up", "", R::IllegalCharacter },
        { "a:b", "", R::IllegalCharacter },
        { "a*b", "", R::IllegalCharacter },
        { "a?b", "", R::IllegalCharacter },
        { "a\"b", "", R::IllegalCharacter },
        { "a<b", "", R::IllegalCharacter },
        { "a>b", "", R::IllegalCharacter },
        { "a|b", "", R::IllegalCharacter },
        { "a\tb", "", R::IllegalCharacter },
        { "a\x01", "", R::IllegalCharacter },
        { "b\x7f.x", "", R::IllegalCharacter },
        { ".", "", R::NoName },
        { "..", "", R::NoName },
        { ".x", "", R::NoName },
    };
    return cases;
}

} // namespace ktv::test
