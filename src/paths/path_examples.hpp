#pragma once
// The five examples of the path generators ruvagen1 ... ruvagen5. Each is a
// structure of one atom in which one value, the path parameter, runs along
// the path while one or two other values follow it by a fixed formula and the
// rest stay constant.
#include <array>
#include <cstdint>
#include <string_view>

#include "records/path_file.hpp"

namespace paths {

struct PathExample {
  std::string_view bannerLine1;
  std::string_view bannerLine2;
  std::string_view groupName;  // SpaceGroupRecord, 8 characters
  std::int32_t multiplicity;   // MultiplicityRecord
  PathStructure<float> fixed;  // the constant values (a as a length)
  char parameterName;          // named in the prompts
  float PathStructure<float>::*parameter;
  // Sets the dependent values from the parameter, in single precision and in
  // the order of operations of the example's formula.
  void (*follow)(PathStructure<float>& s);
};

inline constexpr int kExampleCount = 5;

// The examples, ruvagen1 first.
const std::array<PathExample, kExampleCount>& PathExamples();

}  // namespace paths
