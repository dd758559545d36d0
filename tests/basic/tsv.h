// Reads the reference tables of tests/data/basic: "#" comment lines, a row of column
// names, then tab-separated rows (where a leading "#" is a picture, not a comment).
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace till::testing {

inline std::vector<std::vector<std::string>> read_tsv(const std::string& name) {
  std::ifstream in(std::string(TILL_TEST_DATA) + "/basic/" + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (header) {
      if (line[0] == '#') continue;
      header = false;
      continue;
    }
    std::vector<std::string> cols;
    std::stringstream ss(line);
    std::string col;
    while (std::getline(ss, col, '\t')) cols.push_back(col);
    rows.push_back(cols);
  }
  return rows;
}

}  // namespace till::testing
