#pragma once
// The path interpolator (ruvalerp): refines a PathFile by inserting NINTV - 1
// linearly interpolated structures between every two consecutive structures
// of the input, optionally followed by the way back (the refined path again in
// reverse order). The keys of the input stay keys with their captions; the
// first and the last structure are made keys if they are not.
//
// The input is read completely (up to its 1000th structure) before the first
// record of the output is written, so the output may replace the input file
// itself, and a faulty input leaves the output file as it was. The output is
// written whole beside its file and takes its place only when complete, so a
// run that stops while writing leaves the old file as it was. Reading stops
// at the 50th key structure, which the caption table holds last; the path
// then ends there, and the screen says so.
#include <array>
#include <cstdint>
#include <string>

#include "paths/program_io.hpp"
#include "records/path_file.hpp"

namespace paths {

inline constexpr int MAXSTRUCT = 1000;  // structures read from the input
inline constexpr int MAXCAPT = 50;      // captions, the forced first and last keys included

// The structures of the input and their captions, as the interpolation
// needs them.
struct InputPath {
  // S(1) ... S(NSTRUCT) at S[0] ... S[NSTRUCT - 1]; a with its sign: 0 or
  // negative for a key.
  std::array<PathStructure<float>, MAXSTRUCT> S;
  int NSTRUCT = 0;
  // CAPT(0) is the title; CAPT(k) the caption of the k-th key.
  std::array<std::string, MAXCAPT + 1> CAPT;
  int K = 0;                      // captions read, the forced first key included
  int KK = 0;                     // K, or K + 1 when the last structure is made a key
  bool cutAtLastCaption = false;  // structures after the 50th key were left unread
};

// Reads the StructureRecords up to the end of the file, the 1000th structure
// or the 50th key, and makes the first and the last structure keys (with a
// caption of 50 blanks) when they are not. A missing caption or a malformed
// number throws textio::Failure.
void ReadInputPath(textio::RecordSource& file, InputPath& path);

// The structure at fraction F between P and Q: (Q - P) F + P value by value,
// with |a| at both ends.
PathStructure<float> Interpolate(const PathStructure<float>& P, const PathStructure<float>& Q,
                                 float F);

// The StructureRecords and captions of the refined path: the forward path and,
// when IWAY is 0, the way back.
void WriteRefinedPath(textio::RecordSink& file, const InputPath& path, std::int32_t NINTV,
                      std::int32_t IWAY);

// The whole program: banner, the two file names, the header with its new
// title, the two questions, the refined path.
void PathInterpolator(ProgramIo io);

}  // namespace paths
