// The program's outputs checked against each other and against its inputs before anything is
// written: the same file under two names (a link, "./x", a symlink) is found by device and inode.
#pragma once
#include <string>
#include <utility>
#include <vector>

// Each entry: the option that named it and the path (empty: not used). Exception naming both
// when an output is another output, an input or a folder; "-" and devices (/dev/null twice) are
// allowed.
void CheckOutputs(const std::vector<std::pair<std::string, std::string>>& AOutputs,
                  const std::vector<std::pair<std::string, std::string>>& AInputs);
