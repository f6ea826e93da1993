#pragma once
// The program's tables by file name. Each table is a data file (.DAT) with
// its index (.IDX) and blob file (.BLB) beside it.
#include <array>

namespace marvessa {

inline constexpr const char* kBankFile = "qvault.DAT";
inline constexpr const char* kCurrentSetFile = "ces.DAT";
inline constexpr const char* kUserSetFile = "qvaultusr.DAT";

// The tables the program ships, without extension, and the three files of each.
inline constexpr std::array<const char*, 3> kShippedTables = {"qvault", "ces", "qvaultusr"};
inline constexpr std::array<const char*, 3> kTableFileExtensions = {".DAT", ".IDX", ".BLB"};

}  // namespace marvessa
